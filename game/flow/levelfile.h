// Written by hand: the one cap on the counts a level file claims.
#ifndef WUVOLO_SHEET_LEVELFILE_H
#define WUVOLO_SHEET_LEVELFILE_H

class INI;

// The number of entries of a group that a count key claims, capped by the
// items the group holds (logged, naming what, when it claims more); a
// claim of 0 or less, or no file, is returned as it is.
int entry_count(INI *ini, const char *group, int claimed, const char *what);

#endif
