// Object handles as numbers: the form in which events keep objects in
// alterable values and pass them to and from the scripts.
//
// A handle is a finite double built from the pointer's bits and the
// generation of its address, never equal to -1.0 or 0.0 (the values meaning
// no object). Numbers come back from scripts and saved values, so a handle
// is only turned into a pointer when it names an object that is still alive
// and was made with that generation; anything else reads as no object, so
// the handle of a removed object never names the next one made in its place
// (until its address has been reused 16,384 times, when the generation
// wraps).
#ifndef QUILLRUN_FIXEDVALUE_H
#define QUILLRUN_FIXEDVALUE_H

#include <cstdint>
#include <string>

class FrameObject;

class FixedValue
{
public:
    FrameObject *object;

    FixedValue(FrameObject *object) : object(object) {}
    operator double() const;
    operator FrameObject *() const { return object; }
};

// The handle's bits: the low 48 bits of the pointer (all a user-space
// address has), the generation in bits 48..61, and bit 62 set when the
// exponent bits 52..61 are all clear.
uint64_t fixed_bits(const FrameObject *object, uint32_t generation = 0);
// The address a handle stands for, without looking it up; null for the bits
// of -1.0 and 0.0.
FrameObject *fixed_pointer(uint64_t bits);

// The live object a handle names, or null: no object, or a number that is
// not the handle of a living object.
FrameObject *get_object_from_handle(double handle);

// The decimal-text form: the address with the generation in bits 48..61, as
// a signed 64-bit number.
std::string fixed_to_text(FrameObject *object);
FrameObject *get_object_from_text(const std::string &text);

// The small-integer form, a ring of 1,024 slots: slot + 1024.
int get_int_cache(FrameObject *object);
// The object of slot n - 1024 for n in 1024..2047 while it lives; otherwise
// null (out of range also logs "invalid fixedval int cache: ").
FrameObject *get_object_from_fixed(int n);

// The registry of living objects; FrameObject's constructor and destructor
// keep it.
void fixed_register(FrameObject *object);
void fixed_unregister(FrameObject *object);
bool fixed_is_live(const FrameObject *object);

#endif
