// Overlap conditions of the events. Every question goes through one pair
// rule: p (the condition's first operand) and q (its second) overlap when
// they are different objects, p has neither 0x80 nor 0x2000, q has none of
// 0x2, 0x80 and 0x2000, both are on the same layer and their shapes collide.
// A true list or group condition narrows the selections to the objects that
// took part in a hit, keeping their chain order; objects without a shape are
// dropped from every selection that is narrowed.
#ifndef QUILLRUN_OVERLAP_H
#define QUILLRUN_OVERLAP_H

#include "selection.h"

bool check_overlap(FrameObject *a, FrameObject *b);
bool check_overlap(FrameObject *a, ObjectList &b);
bool check_overlap(FrameObject *a, QualifierList &b);
bool check_overlap(ObjectList &a, FrameObject *b);
bool check_overlap(QualifierList &a, FrameObject *b);
// One operand carries the mark bits and the other is walked in the outer
// loop: of two lists the second carries them, a group beside a list carries
// them, and of two groups the first does.
bool check_overlap(ObjectList &a, ObjectList &b);
bool check_overlap(QualifierList &a, ObjectList &b);
bool check_overlap(ObjectList &a, QualifierList &b);
bool check_overlap(QualifierList &a, QualifierList &b);

// As check_overlap, and every hit pair is also recorded as an obstacle in
// both objects' current movements.
bool check_overlap_save(FrameObject *a, FrameObject *b);
bool check_overlap_save(FrameObject *a, ObjectList &b);
bool check_overlap_save(FrameObject *a, QualifierList &b);
bool check_overlap_save(ObjectList &a, FrameObject *b);
bool check_overlap_save(QualifierList &a, FrameObject *b);
bool check_overlap_save(ObjectList &a, ObjectList &b);
bool check_overlap_save(QualifierList &a, ObjectList &b);
bool check_overlap_save(ObjectList &a, QualifierList &b);
bool check_overlap_save(QualifierList &a, QualifierList &b);

// Selections stay as they are; the second operand's whole lists are tested.
bool check_not_overlap(ObjectList &a, ObjectList &b);
bool check_not_overlap(QualifierList &a, ObjectList &b);
bool check_not_overlap(ObjectList &a, QualifierList &b);
bool check_not_overlap(QualifierList &a, QualifierList &b);
bool check_not_overlap(FrameObject *a, ObjectList &b);
bool check_not_overlap(FrameObject *a, QualifierList &b);
// True whenever no pair overlaps; sets has_selected when a has a selected
// object and visited when an instance of b was reached.
bool check_not_overlap_impl(ObjectList &a, ObjectList &b, bool &has_selected,
                            bool &visited);

// The segment ahead of an animated object, against every instance of the
// group; selections stay as they are.
bool check_overlap_line(FrameObject *obj, QualifierList &group);
// Narrows the group to the objects (with a shape, not destroyed, not dying)
// whose box the line enters.
void pick_objects_in_line(QualifierList &group, int x1, int y1, int x2, int y2);

#endif
