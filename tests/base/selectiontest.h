// Chain helpers of the selection and overlap tests: a list's selection as
// item indexes, and a selection set from item indexes (kept in the order
// given, as narrowing leaves it).
#ifndef WUVOLO_SELECTIONTEST_H
#define WUVOLO_SELECTIONTEST_H

#include "selection.h"

#include <vector>

using Chain = std::vector<int>;

inline Chain chain_of(const ObjectList &list)
{
    Chain out;
    for (int i = list.items[0].next; i != 0 && out.size() <= list.size(); i = list.items[i].next)
        out.push_back(i);
    return out;
}

inline void set_chain(ObjectList &list, const Chain &chain)
{
    int prev = 0;
    for (int i : chain) {
        list.items[prev].next = i;
        prev = i;
    }
    list.items[prev].next = 0;
}

// A group over the given lists, with its null end.
struct TestGroup {
    std::vector<ObjectList *> lists;
    QualifierList group;
    explicit TestGroup(std::vector<ObjectList *> members) : lists(std::move(members))
    {
        group.count = int(lists.size());
        lists.push_back(nullptr);
        group.lists = lists.data();
    }
};

#endif
