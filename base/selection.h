// Selections of the event code. A list's selection is a chain through its own
// items (the sentinel's next is the first selected item, 0 ends it), so
// selecting, narrowing and walking allocate nothing. Object groups walk
// several lists one after the other; for-each loops freeze a selection on a
// shared stack of pointers so their bodies may reselect freely.
#ifndef QUILLRUN_SELECTION_H
#define QUILLRUN_SELECTION_H

#include "frame.h"

#include <string>

// Links every instance, newest first.
void select_all(ObjectList &list);
// Keeps in the chain only the instances that pass, as a condition narrows a
// selection.
template <class Keep> void narrow(ObjectList &list, Keep keep)
{
    int prev = 0;
    for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
        if (keep(list.items[i].obj))
            prev = i;
        else
            list.items[prev].next = list.items[i].next;
    }
}
// The per-list steps of combining the alternatives of an "or" condition:
// forget the marks, add the current chain to them, rebuild the chain from
// them (newest first).
void clear_saved_selection(ObjectList &list);
void save_selection(ObjectList &list);
void restore_saved_selection(ObjectList &list);

// An object group: count lists, then a null entry.
struct QualifierList {
    int count;
    ObjectList **lists;

    void clear_selection();
    // The first selected instance of the first list with a selection, else
    // the newest instance of the first list with instances, else null.
    FrameObject *back_selection();
    // Step n along the joined chains from the first selected instance,
    // wrapping; with nothing selected, instance n (modulo the total) in
    // select-all order.
    FrameObject *get_wrapped_selection(int n);
    void save_selection();
    void clear_saved_selection();
    void restore_selection();
    bool has_instances() const;
};

FrameObject *get_single(QualifierList &group);
FrameObject *get_single(QualifierList &group, FrameObject *fallback);

// A walk over a group's selection that can drop the current instance: set
// kept to false and link items[prev].next to next before advancing, or call
// drop(). The end is reached when items is null.
struct QualifierIterator {
    ObjectList **lists;
    ObjectListItem *items;
    int list_index;
    int index;
    int prev;
    bool kept;
    FrameObject *obj;
    int next;
    int position;

    explicit QualifierIterator(QualifierList &group);
    QualifierIterator &operator++();
    bool done() const { return items == nullptr; }
    void drop();

private:
    void enter(int from_list);
    void load();
};

// A frozen selection for one for-each loop. Storage comes from one shared
// stack; a selection that does not fit below its top gets a heap array.
// Instances must be destroyed in the reverse order of their creation, which
// scopes give, also when an exception unwinds them.
class SavedSelection
{
public:
    static constexpr int BUFFER_SIZE = 262144;
    static FrameObject *buffer[BUFFER_SIZE];
    static int offset;

    int count;
    FrameObject **items;
    bool on_heap;

    explicit SavedSelection(ObjectList &list);
    explicit SavedSelection(QualifierList &group);
    ~SavedSelection();
    SavedSelection(const SavedSelection &) = delete;
    SavedSelection &operator=(const SavedSelection &) = delete;

    FrameObject **begin() { return items; }
    FrameObject **end() { return items + count; }

    // Whether count more pointers fit on the shared stack.
    static bool fits(int count) { return count <= BUFFER_SIZE - 1 - offset; }

private:
    void finish(void *state);
};

double string_to_number(const std::string &text);
double string_to_double(const std::string &text);
// The first (last) n bytes, n clamped to 0..length.
std::string left_string(const std::string &text, int n);
std::string right_string(const std::string &text, int n);

#endif
