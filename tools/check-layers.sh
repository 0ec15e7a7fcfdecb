#!/usr/bin/env bash
# Checks the floors of the tree (which folder may include which) and where Qt and ALSA may be included.
#
# Floors, lowest first; a file includes only its own floor and the floors below it:
#   1 platform/                      nothing of ours above it
#   2 the basic services (BASIC)     platform/ and each other only
#     speech/engine/                 platform/ only
#   3 vocab/
#   4 screen/
#   5 menus/
#   6 speech/, links/, pctools/
#   7 runtime/ (the rest: main loop, dispatcher, window procedure, start-up), standins/
# A header in a folder's private/ is included from that folder only. tests/, bench/ and tools/ stand on
# top and are not checked.
#
# EXCEPTIONS lists the upward includes that existed when the floors were drawn ("file included-file").
# Remove a line once its include is gone; never add one: a service that must reach up takes a hook that
# the higher floor installs at start-up.
set -euo pipefail
cd "$(dirname "$0")/.."

BASIC='runtime/(io|timers|buffer|crt|Settings|GlobalSettings|msgtext|txt|clock|fncodes|function_table)\.(h|cpp)'

EXCEPTIONS=$(cat <<'LIST'
menus/access.cpp runtime/hid.h
menus/menu.cpp runtime/io_screen.h
menus/menu.cpp runtime/keyqueue.h
menus/menu.cpp runtime/output.h
menus/menu_draw.cpp runtime/apptools.h
menus/menu_draw.cpp runtime/io_screen.h
menus/menu_draw.cpp runtime/keyqueue.h
menus/msgbox.cpp runtime/io_screen.h
menus/msgbox.cpp runtime/keyqueue.h
menus/progress.cpp runtime/io_screen.h
menus/progress.cpp runtime/keyqueue.h
screen/Editor.cpp runtime/sysmsg.h
screen/activity.cpp runtime/main.h
screen/activityeditor.cpp menus/menu.h
screen/activityeditor.cpp menus/msgbox.h
screen/activityrow.cpp menus/scan.h
screen/areamenu.cpp menus/menu.h
screen/areamenu.cpp menus/msgbox.h
screen/areamenu.cpp menus/progress.h
screen/areamenu.cpp runtime/main.h
screen/colorpicker.cpp menus/menu.h
screen/colorpicker.cpp runtime/main.h
screen/dispfunc.cpp runtime/io_screen.h
screen/display.cpp menus/menu.h
screen/editcmds.cpp menus/msgbox.h
screen/editcmds.cpp runtime/sysmsg.h
screen/editcmds.cpp runtime/typedchar.h
screen/editmenus.cpp menus/menu.h
screen/editmenus.cpp menus/msgbox.h
screen/editmenus.cpp runtime/function.h
screen/editmenus.cpp runtime/main.h
screen/editmenus.cpp runtime/sysmsg.h
screen/editmenus.cpp runtime/typedchar.h
screen/icon_cats.cpp pctools/imprtico.h
screen/iconchooser.cpp menus/filebrws.h
screen/iconchooser.cpp menus/menu.h
screen/iconchooser.cpp menus/msgbox.h
screen/iconchooser.cpp pctools/imprtico.h
screen/iconchooser.cpp runtime/apptools.h
screen/iconchooser.cpp runtime/io_screen.h
screen/keydraw.cpp menus/menu.h
screen/keyedit.cpp menus/menu.h
screen/keyedit.cpp runtime/keyqueue.h
screen/keyedit_assign.cpp menus/menu.h
screen/keyedit_assign.cpp menus/msgbox.h
screen/keyedit_assign.cpp menus/scan.h
screen/keyedit_assign.cpp runtime/apptools.h
screen/keyedit_assign.cpp runtime/keyqueue.h
screen/keyedit_depend.cpp menus/menu.h
screen/keytable.cpp pctools/ATtools.h
screen/manageactivities.cpp menus/menu.h
screen/manageactivities.cpp menus/msgbox.h
screen/notebook.cpp menus/msgbox.h
screen/notebook.cpp runtime/sysmsg.h
screen/notebook.cpp speech/speech.h
screen/overlay.cpp menus/msgbox.h
screen/overlay.cpp menus/progress.h
screen/overlay.cpp menus/scan.h
screen/overlay.cpp runtime/apptools.h
screen/overlay.cpp runtime/init.h
screen/overlay.cpp runtime/io_screen.h
screen/overlay.cpp runtime/main.h
screen/page.cpp menus/msgbox.h
screen/page.cpp menus/scan.h
screen/page.cpp runtime/io_screen.h
screen/page.cpp runtime/keyqueue.h
screen/page_ops.cpp menus/menu.h
screen/page_ops.cpp menus/msgbox.h
screen/page_ops.cpp runtime/keyqueue.h
screen/pageedit.cpp menus/menu.h
screen/pageedit.cpp menus/msgbox.h
screen/pageedit.cpp menus/scan.h
screen/pageedit.cpp runtime/keyqueue.h
screen/setupkey.cpp menus/menu.h
screen/setupkey.cpp runtime/devio.h
screen/setupkey.cpp runtime/keypopup.h
screen/setupkey.cpp runtime/keyqueue.h
screen/vscene.cpp menus/filebrws.h
screen/vscene.cpp menus/menu.h
screen/vscene.cpp menus/msgbox.h
speech/speech.cpp runtime/apptools.h
speech/speech.cpp runtime/keyqueue.h
speech/speech.cpp runtime/main.h
speech/speechmenu.cpp runtime/io_screen.h
speech/speechmenu.cpp runtime/output.h
speech/speechmenu.cpp runtime/typedchar.h
speech/speechtext.cpp runtime/typedchar.h
vocab/datalog.cpp menus/msgbox.h
vocab/datalog.cpp runtime/output.h
vocab/dbfiles.cpp menus/progress.h
vocab/dbfiles.cpp pctools/ATtools.h
vocab/dbfiles.cpp screen/activity.h
vocab/dbfiles.cpp screen/keytable.h
vocab/dbfiles_erase.cpp links/mti.h
vocab/dbfiles_erase.cpp runtime/init.h
vocab/dbfiles_erase.cpp screen/activity.h
vocab/dbfiles_erase.cpp screen/icon.h
vocab/dbfiles_erase.cpp screen/keytable.h
vocab/dbfiles_erase.cpp screen/notebook.h
vocab/dbfiles_erase.cpp screen/page.h
vocab/dbfiles_erase.cpp screen/vscene.h
vocab/iconpred.cpp screen/activity.h
vocab/iconpred.cpp screen/activityrow.h
vocab/iconpred.cpp screen/keygrid.h
vocab/iconpred.cpp screen/page.h
vocab/iconpred.h screen/keydraw.h
vocab/iconpred.h screen/keytable.h
vocab/masking.cpp menus/progress.h
vocab/masking.cpp screen/activity.h
vocab/masking.cpp screen/page.h
vocab/orvndl.cpp menus/menu.h
vocab/orvndl.cpp menus/scan.h
vocab/orvndl.cpp runtime/function.h
vocab/orvndl.cpp runtime/io_screen.h
vocab/orvndl.cpp runtime/keyfunc.h
vocab/orvndl.cpp runtime/keyqueue.h
vocab/orvndl.cpp runtime/main.h
vocab/orvndl.cpp runtime/output.h
vocab/orvndl.cpp runtime/sysmsg.h
vocab/orvndl.cpp screen/Editor.h
vocab/orvndl.cpp screen/activity.h
vocab/orvndl.cpp screen/activityrow.h
vocab/orvndl.cpp screen/display.h
vocab/orvndl.cpp screen/iconstrip.h
vocab/orvndl.cpp screen/keytable.h
vocab/orvndl.cpp screen/page.h
vocab/store.cpp menus/menu.h
vocab/store.cpp menus/msgbox.h
vocab/store.cpp runtime/function.h
vocab/store.cpp runtime/getnext.h
vocab/store.cpp screen/Editor.h
vocab/store.cpp screen/activity.h
vocab/store.cpp screen/activityrow.h
vocab/store.cpp screen/colorpicker.h
vocab/store.cpp screen/display.h
vocab/store.cpp screen/editcmds.h
vocab/store.cpp screen/fonts.h
vocab/store.cpp screen/icon.h
vocab/store.cpp screen/iconchooser.h
vocab/store.cpp screen/keytable.h
vocab/store.cpp screen/page.h
vocab/tutor.cpp runtime/typedchar.h
vocab/tutor.cpp screen/activity.h
vocab/tutor.cpp screen/page.h
vocab/tutor_build.cpp links/mti.h
vocab/tutor_build.cpp menus/progress.h
vocab/tutor_build.cpp pctools/ATtools.h
vocab/tutor_build.cpp runtime/keyqueue.h
vocab/tutor_build.cpp screen/keytable.h
vocab/tutor_search.cpp menus/menu.h
vocab/tutor_search.cpp menus/msgbox.h
vocab/tutor_search.cpp runtime/tutorpopup.h
vocab/tutor_search.cpp screen/display.h
vocab/tutor_search.cpp screen/fonts.h
vocab/tutor_search.cpp screen/page.h
vocab/wordpred.cpp screen/Editor.h
vocab/wp_displ.cpp menus/menu.h
vocab/wp_displ.cpp menus/scan.h
vocab/wp_displ.cpp runtime/io_screen.h
vocab/wp_displ.cpp screen/Editor.h
vocab/wp_displ.cpp screen/display.h
vocab/wp_displ.cpp screen/fonts.h
vocab/wp_menu.cpp links/serial.h
vocab/wp_menu.cpp menus/menu.h
vocab/wp_menu.cpp menus/msgbox.h
vocab/wp_menu.cpp screen/Editor.h
vocab/wp_menu.cpp screen/display.h
vocab/wp_menu.cpp screen/fonts.h
vocab/wp_menu.cpp speech/speech.h
LIST
)

sources=$({ git ls-files -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)

# Only platform/ and pctools/ may include Qt; only platform/ may include ALSA.
qt=$(grep -v -E '^(platform|pctools)/' <<<"$sources" |
     xargs -r grep -l -E '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' || true)
alsa=$(grep -v -E '^platform/' <<<"$sources" | xargs -r grep -l -E '^\s*#\s*include\s*[<"]alsa/' || true)
if [ -n "$qt$alsa" ]; then
  echo "Qt or ALSA included outside the platform layer:"; printf '%s\n' $qt $alsa
  exit 1
fi

# Every include of one of our files, as "file included-file".
arrows=$(grep -v -E '^(tests|bench|tools)/' <<<"$sources" |
  xargs -r grep -H -E '^\s*#\s*include\s*"[^"]+"' |
  sed -E 's/^([^:]+):\s*#\s*include\s*"([^"]+)".*/\1 \2/' |
  while read -r file included; do [ -f "$included" ] && echo "$file $included"; done || true)

bad=$(awk -v basic="^$BASIC\$" -v exceptions="$EXCEPTIONS" '
  function floor_of(p) {
    if (p ~ /^platform\//) return 1
    if (p ~ basic || p ~ /^speech\/engine\//) return 2
    if (p ~ /^vocab\//) return 3
    if (p ~ /^screen\//) return 4
    if (p ~ /^menus\//) return 5
    if (p ~ /^(speech|links|pctools)\//) return 6
    return 7
  }
  function folder_of(p) { sub(/\/.*/, "", p); return p }
  BEGIN { n = split(exceptions, lines, "\n"); for (i = 1; i <= n; i++) allowed[lines[i]] = 1 }
  {
    from = $1; to = $2; why = ""
    if (from ~ /^platform\// && to !~ /^platform\//) why = "platform/ includes only platform/"
    else if (from ~ basic && to !~ /^platform\// && to !~ basic) why = "a basic service includes only platform/ and the basic services"
    else if (from ~ /^speech\/engine\// && to !~ /^(platform|speech\/engine)\//) why = "speech/engine/ includes only platform/"
    else if (to ~ /\/private\// && folder_of(to) != folder_of(from)) why = "private/ is for its own folder"
    else if (floor_of(to) > floor_of(from) && !(($1 " " $2) in allowed)) why = "includes a higher floor"
    if (why != "") print from " -> " to ": " why
  }' <<<"$arrows")
if [ -n "$bad" ]; then
  echo "Includes against the floors (see tools/check-layers.sh):"; echo "$bad"
  exit 1
fi
echo "layers: ok"
