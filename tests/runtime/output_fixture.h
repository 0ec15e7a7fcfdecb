// A fresh device state for the output and function tests: default settings, an empty editor, open gates,
// empty stand-in logs, speech on a tap, and a helper that plays a text as a key would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "menus/vocreview.h"
#include "platform/beep.h"
#include "runtime/keyfunc.h"
#include "runtime/output.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "runtime/wordend.h"
#include "screen/Editor.h"
#include "speech/speech.h"
#include "tests/support/speech_tap.h"
#include "tests/support/testsupport.h"
#include "vocab/datalog.h"

class COutputTest : public testing::Test {
protected:
    void SetUp() override {
        Reset();
        speech = std::make_unique<testsupport::CSpeechTap>();
    }
    void TearDown() override {
        speech.reset();
        Reset();
    }
    // The utterances sent to the speech engine, without their commands.
    std::vector<std::string> Spoken() const { return speech->Utterances(); }
    std::unique_ptr<testsupport::CSpeechTap> speech;

    static void Reset() {
        tutor_word = nullptr;  // its buffer goes with the pools
        InitBufferPools();
        ResetTimers();
        ResetSysMsg();
        status.SetDefaults();
        global_settings.DataLogging.SetClamped(0, 0);
        global_settings.SystemLock.SetClamped(0, 0);
        InitEditors(1);
        speech_request = 1;
        display_request = 1;
        output_pending = 0;
        shift_pending = 0;
        opt_pending = 0;
        edit_step = 0;
        prev_fn_code = 0;
        fn_code = 0;
        log_tag = "???";
        data_log.Clear(1);
        review_path.clear();
        plat::ClearSoundLog();
    }

    // The event lines of the data log as "KIND text", without times and date lines.
    static std::vector<std::string> LoggedEvents() {
        std::vector<std::string> events;
        const std::string text(data_log.GetText(), size_t(data_log.iUsed()));
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end - start);
            start = end == std::string::npos ? text.size() : end + 2;
            if (line.rfind("*[YY", 0) == 0 || line.size() < 10) continue;
            std::string event = line.substr(9);  // after "hh:mm:ss "
            const size_t quote = event.find(" \"");
            if (quote != std::string::npos && event.back() == '"')
                event = event.substr(0, quote) + " " + event.substr(quote + 2, event.size() - quote - 3);
            events.push_back(event);
        }
        return events;
    }

    // Plays bytes as the text of one key.
    static void Play(const std::string& bytes, int bFinal = 1) {
        char* text = AllocBuffer(166, int(bytes.size()) + 1);
        std::memcpy(text, bytes.data(), bytes.size());
        OutputText(text, int(bytes.size()), bFinal);
    }
    static std::string Shown() { return crntedit->GetText(); }
    static size_t Beeps() { return plat::GetSoundLog().size(); }
};

inline std::string Fn(int code) {
    return std::string{char(FUNC_MARK), char(code)};
}
