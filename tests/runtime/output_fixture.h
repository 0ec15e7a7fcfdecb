// A fresh device state for the output and function tests: default settings, an empty editor, open gates,
// empty stand-in logs, and a helper that plays a text as a key would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "links/serial.h"
#include "platform/beep.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/main.h"
#include "runtime/msgtext.h"
#include "runtime/output.h"
#include "runtime/sysmsg.h"
#include "runtime/timers.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "speech/speech.h"
#include "vocab/datalog.h"

class COutputTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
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
        spoken_text.clear();
        spoken_utterances.clear();
        data_log.m_events.clear();
        review_text.clear();
        review_fails = 0;
        plat::ClearSoundLog();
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
