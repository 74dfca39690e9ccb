// Shared libraries loaded at run time, for optional services such as the
// store client.
#ifndef QUILLRUN_PLATFORM_LIBRARY_H
#define QUILLRUN_PLATFORM_LIBRARY_H

// Loads the library by file name (searched the way the system loader does)
// or path; null when it cannot be loaded. Loading the same library again
// gives the same handle. Libraries stay loaded until the process ends.
void *platform_load_library(const char *name);
// The address of an exported function of a loaded library, or null.
void *platform_get_function(void *library, const char *name);

#endif
