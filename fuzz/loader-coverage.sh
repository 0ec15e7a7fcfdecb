#!/usr/bin/env bash
# Coverage of a target's loader after a campaign: replays the campaign's corpus once with libFuzzer's
# coverage listing and counts, over the functions of the loader's source files that the corpus reached,
# the edges covered and the lines with an uncovered edge. Prints one line per target.
#
#     bash fuzz/loader-coverage.sh [target ...]      # all targets with a campaign folder when none is named
#
# FUZZ_BUILD names another build folder of the fuzz preset (default build-fuzz/).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-$root/build-fuzz}
out=$build/campaigns
export ZEPH_SHARE=${ZEPH_SHARE:-$root/build/share/zeph}
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp

# The loader's source files of each target (a regular expression over the paths).
loader_files() {
    case $1 in
        areafile) echo 'vocab/(dbfiles|dbase_ops)\.cpp' ;;
        settings) echo 'base/Settings\.cpp|vocab/dbfiles\.cpp' ;;
        keys) echo 'screen/keytable\.cpp' ;;
        areaname) echo 'vocab/dbfiles\.cpp' ;;
        globalini) echo 'base/GlobalSettings\.cpp' ;;
        registry) echo 'platform/registry\.cpp' ;;
        journal) echo 'vocab/saveset\.cpp' ;;
        iconlib) echo 'screen/icon\.cpp' ;;
        bitmapfont) echo 'platform/font_trg\.cpp|screen/fonts\.cpp' ;;
        notebookfile) echo 'screen/notebook\.cpp' ;;
        ttsdict) echo 'speech/engine/(ls_dictionary|tts_dictionaries|ls_lookup)\.cpp' ;;
        ttstext) echo 'speech/engine/cmd_[a-z_]*\.cpp' ;;
        voicedef) echo 'speech/voices\.cpp' ;;
        mti_loader) echo 'links/mti[a-z_]*\.cpp' ;;
        soundfile) echo 'speech/soundfile\.cpp' ;;
        picture) echo 'platform/image\.cpp' ;;
        page) echo 'screen/(page|vscene)\.cpp' ;;
        activity) echo 'screen/activity\.cpp' ;;
        wpdict) echo 'vocab/wpdbase\.cpp' ;;
        helpfile) echo 'menus/helpfile\.cpp' ;;
        tutorfile) echo 'vocab/tutor[a-z_]*\.cpp' ;;
        datalog) echo 'vocab/datalog\.cpp' ;;
        mapsdef) echo 'screen/overlay\.cpp' ;;
        scan_pattern) echo 'access/scan_blocks\.cpp' ;;
        packets) echo 'access/headptr\.cpp' ;;
        phone) echo 'links/(smspdu|btphone[a-z_]*)\.cpp' ;;
    esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in "$out"/*/; do targets+=("$(basename "$dir")"); done
fi
for target in "${targets[@]}"; do
    files=$(loader_files "$target")
    corpus=$out/$target/corpus
    [ -d "$corpus" ] || corpus=$root/fuzz/corpus/$target
    work=$(mktemp -d)
    (cd "$work" && nice -n 19 "$build/fuzz/fuzz_$target" -runs=0 -print_coverage=1 "$corpus" 2>&1) |
        awk -v files="$files" -v target="$target" '
            /^(COVERED|UNCOVERED)_FUNC:/ { inside = ($NF ~ files) && $1 == "COVERED_FUNC:";
                if (inside) { split($5, e, "/"); covered += e[1]; total += e[2]; functions++ } next }
            /UNCOVERED_PC:/ { if (inside) { n = split($2, p, ":"); if (p[n] != 0) missed[$2] = 1 } next }
            END { lines = 0; for (l in missed) lines++;
                  printf "%-13s %5d/%-5d edges (%3.0f%%) in %3d reached functions; %4d lines with an uncovered edge\n",
                         target, covered, total, total ? 100 * covered / total : 0, functions, lines }'
    rm -rf "$work"
done
