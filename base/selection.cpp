/*
 * Keeps the selected instances of an object list as a chain of indices through its items. Item 0
 * is the head and holds no instance, next leads to the following selected item, and 0 ends the
 * chain; chains built here run from the highest index down. QualifierList applies the same steps
 * to a null-terminated array of lists. QualifierIterator walks the live chains and can unlink
 * instances on the way, while SavedSelection copies the pointers out, so later changes to the
 * chains do not affect it. A few text helpers close the file.
 */
#include "selection.h"

#include "stringcommon.h"

#include <algorithm>

// With three instances items has four entries, and the chain becomes 3, 2, 1, 0. With none, the
// head gets 0, the empty selection.
void select_all(ObjectList &list)
{
    ObjectListItem *items = list.items.data();
    int n = int(list.items.size());
    items[0].next = n - 1;
    for (int i = 1; i < n; i++)
        items[i].next = i - 1;
}

void clear_saved_selection(ObjectList &list)
{
    // saved_first keeps its old value; the empty marks make the next save set it afresh.
    list.saved_marks.clear();
}

// Adds the current selection to the marks already saved, so several saves in a row give the union
// of their selections. Item i has its mark at i - 1, as the head needs none.
void save_selection(ObjectList &list)
{
    uint32_t first = uint32_t(list.items[0].next);
    if (list.saved_marks.empty()) {
        list.saved_marks.assign(list.size(), 0);
        list.saved_first = first;
    } else {
        // A chain starts at its highest index, so the larger first is the highest index of the
        // union.
        list.saved_first = std::max(list.saved_first, first);
    }
    // Instances added since the first alternative have no mark yet.
    if (list.saved_marks.size() < list.size())
        list.saved_marks.resize(list.size(), 0);
    for (int i = list.items[0].next; i != 0; i = list.items[i].next)
        list.saved_marks[i - 1] = 1;
}

// Relinks the marked items downwards from saved_first. With items 2 and 4 saved, the head gets 4,
// item 3 is passed over, item 4 leads to 2 and item 2 gets the closing 0.
void restore_saved_selection(ObjectList &list)
{
    ObjectListItem *items = list.items.data();
    uint32_t first = std::min<uint32_t>(list.saved_first, uint32_t(list.size()));
    int marks = int(list.saved_marks.size());
    int last = int(first);
    items[0].next = last;
    for (int i = int(first) - 1; i >= 1; i--) {
        if (i - 1 < marks && list.saved_marks[i - 1]) {
            items[last].next = i;
            last = i;
        }
    }
    items[last].next = 0;
}

void QualifierList::clear_selection()
{
    for (ObjectList **l = lists; *l != nullptr; l++)
        select_all(**l);
}

// With nothing selected this falls back to the back instance of the first list that has one, so
// null means that all the lists are empty.
FrameObject *QualifierList::back_selection()
{
    for (ObjectList **l = lists; *l != nullptr; l++) {
        ObjectList &list = **l;
        if (list.items[0].next != 0)
            return list.items[list.items[0].next].obj;
    }
    for (ObjectList **l = lists; *l != nullptr; l++) {
        if (!(*l)->empty())
            return (*l)->back;
    }
    return nullptr;
}

FrameObject *QualifierList::get_wrapped_selection(int n)
{
    int selected = 0;
    for (ObjectList **l = lists; *l != nullptr; l++) {
        ObjectList &list = **l;
        for (int i = list.items[0].next; i != 0; i = list.items[i].next)
            selected++;
    }
    if (selected != 0) {
        // Stepping n times round a ring of k instances lands on n mod k.
        int step = n % selected;
        // The remainder keeps the sign of n: with three selected, n = -1 gives -1, which becomes
        // 2, the last of the chain.
        if (step < 0)
            step += selected;
        for (ObjectList **l = lists; *l != nullptr; l++) {
            ObjectList &list = **l;
            for (int i = list.items[0].next; i != 0; i = list.items[i].next) {
                if (step-- == 0)
                    return list.items[i].obj;
            }
        }
        return nullptr;
    }
    int total = 0;
    for (ObjectList **l = lists; *l != nullptr; l++)
        total += int((*l)->size());
    if (total == 0)
        return nullptr;
    int step = n % total;
    if (step < 0)
        step += total;
    for (ObjectList **l = lists; *l != nullptr; l++) {
        int size = int((*l)->size());
        // Step 0 is the highest index, the order a full chain would have. With lists of 2 and 3
        // instances, step 3 leaves 1 after the first list and picks item 2 of the second.
        if (step < size)
            return (*l)->items[size - step].obj;
        step -= size;
    }
    return nullptr;
}

void QualifierList::save_selection()
{
    // The leading :: reaches the function for one list; without it the name would find this
    // member.
    for (ObjectList **l = lists; *l != nullptr; l++)
        ::save_selection(**l);
}

void QualifierList::clear_saved_selection()
{
    for (ObjectList **l = lists; *l != nullptr; l++)
        ::clear_saved_selection(**l);
}

void QualifierList::restore_selection()
{
    for (ObjectList **l = lists; *l != nullptr; l++)
        restore_saved_selection(**l);
}

bool QualifierList::has_instances() const
{
    for (ObjectList **l = lists; *l != nullptr; l++) {
        if (!(*l)->empty())
            return true;
    }
    return false;
}

FrameObject *get_single(QualifierList &group)
{
    return group.back_selection();
}

FrameObject *get_single(QualifierList &group, FrameObject *fallback)
{
    FrameObject *obj = group.back_selection();
    // The fallback is used only when the lists hold no instance at all, not when merely nothing is
    // selected.
    return obj != nullptr ? obj : fallback;
}

QualifierIterator::QualifierIterator(QualifierList &group)
    : lists(group.lists), items(nullptr), list_index(0), index(0), prev(0), kept(true),
      obj(nullptr), next(0), position(0)
{
    enter(0);
}

// Moves to the first selected instance of the first list from from_list on
// that has one, or to the end.
void QualifierIterator::enter(int from_list)
{
    // prev starts at the new list's head, so dropping its first selected instance changes the
    // head.
    prev = 0;
    for (list_index = from_list; lists[list_index] != nullptr; list_index++) {
        ObjectList &list = *lists[list_index];
        if (list.items[0].next != 0) {
            index = list.items[0].next;
            load();
            return;
        }
    }
    index = 0;
    items = nullptr;
    obj = nullptr;
    next = 0;
}

void QualifierIterator::load()
{
    // Re-read every step: instances made inside the walk may move the items.
    items = lists[list_index]->items.data();
    obj = items[index].obj;
    // Read before the caller works on the instance, so the step to come does not depend on its
    // link afterwards.
    next = items[index].next;
    kept = true;
}

QualifierIterator &QualifierIterator::operator++()
{
    if (items == nullptr)
        return *this;
    position++;
    // A dropped item is no longer in the chain, so prev stays on the last one kept and later drops
    // link from there.
    if (kept)
        prev = index;
    index = next;
    if (index == 0)
        enter(list_index + 1);
    else
        load();
    return *this;
}

// Unlinks the current instance without ending the walk. In the chain 5, 3, 1, a drop at 3 links 5
// to 1, and the next step still goes to 1.
void QualifierIterator::drop()
{
    if (items == nullptr)
        return;
    items = lists[list_index]->items.data();
    items[prev].next = next;
    kept = false;
}

// One stack shared by the saved selections, with offset as its top. Those on it must end in the
// reverse order of their making, since the destructor only lowers offset by its own count.
FrameObject *SavedSelection::buffer[SavedSelection::BUFFER_SIZE];
int SavedSelection::offset = 0;

// One walk: instances go straight onto the stack; a selection that runs past
// its end moves to a heap array sized by a count of the rest.
namespace
{

// Writes above offset without claiming the slots; until finish moves offset, giving up needs no
// undoing.
struct Freezer {
    FrameObject **out;
    int room;
    int count = 0;

    Freezer()
        : out(SavedSelection::buffer + SavedSelection::offset),
          room(std::max(0, SavedSelection::BUFFER_SIZE - 1 - SavedSelection::offset))
    {
    }
    bool take(const ObjectListItem *chain, int i)
    {
        for (; i != 0; i = chain[i].next) {
            if (count >= room)
                return false;
            // count carries over between calls, so the chains of several lists end up one after
            // another.
            out[count++] = chain[i].obj;
        }
        return true;
    }
};

int count_chain(const ObjectListItem *chain, int i)
{
    int n = 0;
    for (; i != 0; i = chain[i].next)
        n++;
    return n;
}

} // namespace

void SavedSelection::finish(void *state)
{
    Freezer &f = *static_cast<Freezer *>(state);
    count = f.count;
    items = f.out;
    on_heap = false;
    offset += count;
}

SavedSelection::SavedSelection(ObjectList &list)
{
    const ObjectListItem *chain = list.items.data();
    Freezer f;
    if (f.take(chain, chain[0].next)) {
        finish(&f);
        return;
    }
    // The stack was too short, so the chain is counted and copied again from its start.
    count = count_chain(chain, chain[0].next);
    items = new FrameObject *[count];
    on_heap = true;
    FrameObject **out = items;
    for (int i = chain[0].next; i != 0; i = chain[i].next)
        *out++ = chain[i].obj;
}

SavedSelection::SavedSelection(QualifierList &group)
{
    Freezer f;
    bool fits_all = true;
    for (ObjectList **l = group.lists; fits_all && *l != nullptr; l++) {
        const ObjectListItem *chain = (*l)->items.data();
        fits_all = f.take(chain, chain[0].next);
    }
    if (fits_all) {
        finish(&f);
        return;
    }
    count = 0;
    for (ObjectList **l = group.lists; *l != nullptr; l++) {
        const ObjectListItem *chain = (*l)->items.data();
        count += count_chain(chain, chain[0].next);
    }
    items = new FrameObject *[count];
    on_heap = true;
    FrameObject **out = items;
    for (ObjectList **l = group.lists; *l != nullptr; l++) {
        const ObjectListItem *chain = (*l)->items.data();
        for (int i = chain[0].next; i != 0; i = chain[i].next)
            *out++ = chain[i].obj;
    }
}

SavedSelection::~SavedSelection()
{
    // A heap copy never moved offset, so it must not lower it.
    if (on_heap)
        delete[] items;
    else
        offset -= count;
}

double string_to_number(const std::string &text)
{
    if (text.empty())
        return 0.0;
    return fast_atof(text.data(), text.data() + text.size());
}

double string_to_double(const std::string &text)
{
    return string_to_number(text);
}

std::string left_string(const std::string &text, int n)
{
    // A negative n gives an empty string and an n past the end the whole text; n counts bytes.
    size_t len = size_t(std::max(0, std::min(n, int(text.size()))));
    return text.substr(0, len);
}

std::string right_string(const std::string &text, int n)
{
    size_t len = size_t(std::max(0, std::min(n, int(text.size()))));
    // For "abcde" and 2 this starts at 3 and gives "de"; a length of 0 starts at the end, which
    // substr allows.
    return text.substr(text.size() - len);
}
