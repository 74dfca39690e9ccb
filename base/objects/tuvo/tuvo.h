// The game extension: TuvoImpl, the face the event sheet calls (level
// sharing requests, their one-tick conditions and getters, a few
// forwarders), and TuvoObject, the scene object that holds it, starts the
// level-sharing worker and hands results over once per tick.
//
// The text input lives in tuvo_textinput.h, the Unicode text in tuvo_text.h.
#ifndef QUILLRUN_TUVO_H
#define QUILLRUN_TUVO_H

#include "frameobject.h"
#include "objectpool.h"

#include <string>

// The tick counter of the text effects; advanced by TuvoImpl::update.
extern unsigned int global_loop_count;

// The text input's one-tick hand-over of its result, run by
// TuvoImpl::update. The text input (tuvo_textinput.cpp), which defines the
// extension's text-input operations over this header, sets it at start-up;
// without it no dialog can have opened.
extern void (*text_input_hand_over)();

class TuvoImpl
{
public:
    // Sees every event before the platform handles it; never consumes it.
    static void sdl_event(void *event);
    // The dimmed overlay with title, text, caret and on-screen keyboard;
    // once per drawn frame, after the frame, while the frame's scale holds.
    static void draw_text_input();

    // The modal text input. Title and default are queued for the next
    // opening; filters is a comma-separated list of "upper", "lower",
    // "maxlen<n>" and "minlen<n>" (lengths in code points). The result is
    // reported during one tick.
    void SetTextInputTitle(const std::string &title);
    void SetTextInputDefault(const std::string &text);
    void StartTextInput(const std::string &filters);
    const std::string &GetTextInput();
    bool OnTextInput();
    bool OnTextInputCancelled();
    void update_text_input() {}

    TuvoImpl();
    ~TuvoImpl();

    // Level-sharing requests: each queues a command and returns at once.
    void UploadLevel(const std::string &map_path, const std::string &data_path,
                     const std::string &name, const std::string &author,
                     const std::string &difficulty);
    void UploadLevelOld(const std::string &map_path, const std::string &data_path,
                        const std::string &name, const std::string &author, int difficulty);
    void DownloadLevel(const std::string &code, const std::string &map_path,
                       const std::string &data_path, const std::string &thumb_path);
    void ListLevels(const std::string &category, int page, const std::string &thumb_folder);
    void ReportLevel(const std::string &code);
    void CancelQueries();
    // A request not cancelled is queued, running or not yet reported: its
    // answer, or its own time-out, is still to come.
    bool RequestPending();
    void SetTimeout(int seconds);

    // True only in the tick in which a command of the type is reported.
    bool LevelUploadCompleted();
    bool LevelUploadFailed();
    bool LevelDownloadCompleted();
    bool LevelDownloadFailed();
    bool LevelListRetrieved();
    bool LevelListError();
    bool OnReportSuccess();
    bool OnReportFailure();

    const std::string &GetError();
    const std::string &GetUploadedLevelID();
    const std::string &GetDownloadedLevelName();
    const std::string &GetDownloadedLevelAuthor();
    const std::string &GetDownloadedLevelDifficulty();
    int GetLevelListCount();
    int GetLevelListPageCount();
    // Indexes outside the list give "".
    const std::string &GetLevelListID(int i);
    const std::string &GetLevelListName(int i);
    const std::string &GetLevelListAuthor(int i);
    const std::string &GetLevelListDifficulty(int i);
    const std::string &GetLevelListTagline(int i);
    const std::string &GetLevelListThumbnail(int i);
    int GetDownloadedLevelDifficultyOld();
    int GetLevelListDifficultyOld(int i);

    bool CanDisableStick(int) { return false; }
    void SetControlStick(int, int) {}
    // The object must be an INI object.
    int GetINIGroupCount(FrameObject *ini);
    std::string GetINIGroupName(FrameObject *ini, int n);
    void DeleteINIGroup(FrameObject *ini, const std::string &group);

    // The profanity filter is not run for the events.
    std::string ApplyProfanityFilter(const std::string &text) { return text; }
    int ProfanityHitCount(const std::string &) { return 0; }

    // Unicode text: the events queue text each tick; draw() draws the queue
    // (when a font is loaded) and empties it.
    void SetFontPath(const std::string &path);
    // True once after the built-in face stood in for the default font.
    bool TakeBuiltinFontNotice();
    void SetTextColor(int r, int g, int b, int a);
    // A plate of the colour under each text queued from now on; alpha 0
    // for none.
    void SetTextBacking(int r, int g, int b, int a);
    void SetTextEffects(int id, const std::string &name);
    // One effect state per object instance.
    void SetTextEffects(FrameObject *object, const std::string &name);
    // (x, y) is the left end of the baseline; the last two have no effect.
    void DrawUnicodeText(const std::string &text, int size, int x, int y, int, int);
    // Centred horizontally on x and vertically on y.
    void DrawCenterText(const std::string &text, int size, int x, int y);
    // Width of what DrawCenterText/DrawUnicodeText draw; 0 without a font.
    int GetTextWidth(const std::string &text, int size);
    // 0 without a font.
    int GetFontHeight(int size);

    // Once per tick, before the event pass.
    void update();
    void draw();
    // Empties the queue undrawn: the layer skips the extension object's draw
    // while the text input is open, and nothing else would empty it.
    void skip_draw();
};

class TuvoObject : public FrameObject
{
public:
    static ObjectPool<256, alignof(std::max_align_t)> pool;

    TuvoObject(int x, int y, int type_id);
    ~TuvoObject() override;
    void dealloc() override;
    void draw() override;
    void skip_draw();
    void update();

    TuvoImpl tuvo;
};

bool tuvo_has_textinput();

#endif
