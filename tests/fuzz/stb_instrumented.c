// The stb libraries the readers call, compiled from Debian's own headers
// into each fuzz target and into the ASan build of the replay, so that the
// fuzzer sees their branches and ASan their memory accesses (Debian's libstb
// is neither). Like that library: no optional macros, and assertions on.
#undef NDEBUG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_vorbis.h>
