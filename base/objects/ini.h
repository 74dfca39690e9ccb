// The INI object. Until the data objects land only the deferred saves that
// the frame update runs exist, and there are none to run.
#ifndef QUILLRUN_INI_H
#define QUILLRUN_INI_H

class INI
{
public:
    static void perform_deferred_saves();
};

#endif
