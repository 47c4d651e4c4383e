#!/bin/bash
# Draws the design's pictures into resources/pictures/ with ImageMagick.
# Run once from anywhere; the PNGs are committed, so a build never needs it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root="$here/.."
icons="$root/resources/icons"
out="$root/resources/pictures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Palette shared by every picture.
slate='#1f3b57'
steel='#2c5a85'
sky_top='#8cc4ee'
sky_low='#e9f5fd'
paper_a='#f6efd9'
paper_b='#e4d7b1'
ink='#5b4a2a'
ink_soft='#8a7446'
green_ink='#3f6b5a'

sans_bold=$(fc-match -f '%{file}' 'Liberation Sans:bold')
serif_bold=$(fc-match -f '%{file}' 'DejaVu Serif:bold')
serif=$(fc-match -f '%{file}' 'Liberation Serif')

# Strips png metadata that changes on every run, so re-running gives the same bytes.
save_png() { convert "$1" -depth 8 -strip -define png:exclude-chunks=date,time "$2"; }

# MVG that strokes a Tabler outline icon at (x,y), scaled from its 24x24 box.
icon_mvg() { # name x y scale colour
  local name=$1 x=$2 y=$3 s=$4 colour=$5
  printf 'push graphic-context\ntranslate %s,%s\nscale %s,%s\n' "$x" "$y" "$s" "$s"
  printf 'fill none\nstroke %s\nstroke-width 2\nstroke-linecap round\nstroke-linejoin round\n' "$colour"
  grep -v 'stroke="none"' "$icons/$name.svg" | sed -n "s/.*<path d=\"\([^\"]*\)\".*/path '\1'/p"
  printf 'pop graphic-context\n'
}

# Polylines of phase-shifted sine waves: the guilloche band of a note, inside its frame.
guilloche_mvg() { # width centre_y amplitude count colour [margin]
  awk -v w="$1" -v cy="$2" -v a="$3" -v n="$4" -v c="$5" -v m="${6:-15}" 'BEGIN {
    printf "fill none\nstroke %s\nstroke-width 0.6\n", c
    for (k = 0; k < n; k++) {
      printf "polyline"
      for (x = m; x <= w - m; x += 2) {
        y = cy + a * sin(x / 17 + k * 0.45) * cos(x / 53 - k * 0.2)
        printf " %.1f,%.1f", x, y
      }
      printf "\n"
    }
  }'
}

# A rosette (hypotrochoid) centred at cx,cy with outer radius r.
rosette_mvg() { # cx cy r colour
  awk -v cx="$1" -v cy="$2" -v r="$3" -v c="$4" 'BEGIN {
    R = 1.0; q = 0.31; d = 0.52; pi = 3.14159265
    printf "fill none\nstroke %s\nstroke-width 0.5\npolyline", c
    for (t = 0; t <= 62 * pi; t += 0.05) {
      x = (R - q) * cos(t) + d * cos((R - q) / q * t)
      y = (R - q) * sin(t) - d * sin((R - q) / q * t)
      printf " %.2f,%.2f", cx + x * r / (R - q + d), cy + y * r / (R - q + d)
    }
    printf "\n"
  }'
}

# A light-blue sky with soft clouds, w x h.
sky() { # w h file
  local w=$1 h=$2
  convert -size "${w}x${h}" gradient:"$sky_top-$sky_low" \
    \( -size "${w}x${h}" xc:none -fill 'rgba(255,255,255,0.85)' \
       -draw "ellipse $((w*12/100)),$((h*18/100)) $((w*11/100)),$((h*6/100)) 0,360" \
       -draw "ellipse $((w*22/100)),$((h*14/100)) $((w*9/100)),$((h*8/100)) 0,360" \
       -draw "ellipse $((w*78/100)),$((h*12/100)) $((w*13/100)),$((h*6/100)) 0,360" \
       -draw "ellipse $((w*88/100)),$((h*9/100)) $((w*7/100)),$((h*6/100)) 0,360" \
       -draw "ellipse $((w*30/100)),$((h*92/100)) $((w*18/100)),$((h*7/100)) 0,360" \
       -draw "ellipse $((w*75/100)),$((h*95/100)) $((w*20/100)),$((h*8/100)) 0,360" \
       -blur 0x$((w/40)) \) -composite "$3"
}

# The note's body (paper, guilloche, border ornament, optional rosette), w x h, not yet rounded.
note_body() { # w h rosette_x(0: none) file
  local w=$1 h=$2
  {
    guilloche_mvg "$w" $((h*30/100)) 9 9 'rgba(63,107,90,0.45)'
    guilloche_mvg "$w" $((h*74/100)) 11 9 'rgba(138,116,70,0.45)'
    [ "$3" -eq 0 ] || rosette_mvg "$3" $((h*50/100)) $((h*20/100)) 'rgba(63,107,90,0.7)'
    printf 'fill none\nstroke %s\nstroke-width 3\nroundrectangle 6,6 %d,%d 12,12\n' "$green_ink" $((w-7)) $((h-7))
    printf 'stroke %s\nstroke-width 1\nroundrectangle 11,11 %d,%d 9,9\n' "$ink_soft" $((w-12)) $((h-12))
    printf 'stroke %s\nstroke-width 2\nstroke-dasharray 1 3\nroundrectangle 14,14 %d,%d 7,7\nstroke-dasharray\n' "$green_ink" $((w-15)) $((h-15))
  } > "$work/body.mvg"
  convert -size "${w}x${h}" gradient:"$paper_a-$paper_b" -draw "$(cat "$work/body.mvg")" "$4"
}

# Makes the corners of a picture transparent: a rounded rectangle inset by some pixels stays.
round_corners() { # in out radius inset
  local size
  size=$(identify -format '%[fx:w-1-'"$4"'],%[fx:h-1-'"$4"']' "$1")
  convert "$1" \( +clone -alpha off -fill black -colorize 100 -fill white \
      -draw "roundrectangle $4,$4 $size $3,$3" \) \
    -alpha off -compose CopyOpacity -composite "$2"
}

# Rounds the corners of an image and lays it with a soft shadow on a background at x,y.
lay_note() { # note background x y file
  round_corners "$1" "$work/rounded.png" 14 0
  convert "$2" \( "$work/rounded.png" \( +clone -background '#1f3b57' -shadow 45x4+3+4 \) \
      +swap -background none -layers merge +repage \) \
    -geometry "+$3+$4" -compose Over -composite "$5"
}

# An oval medallion w x h with fine concentric lines: the frame of the portrait.
medallion() { # w h file
  local w=$1 h=$2 cx=$(($1/2)) cy=$(($2/2))
  local lines=""
  for i in $(seq 4 3 40); do
    lines+="ellipse $cx,$cy $((cx-i)),$((cy-i)) 0,360 "
  done
  convert -size "${w}x${h}" radial-gradient:'#fbf6e6-#e3d4a8' \
    -fill none -stroke 'rgba(138,116,70,0.35)' -strokewidth 0.6 -draw "$lines" \
    -stroke none -fill 'rgba(91,74,42,0.55)' \
    -draw "ellipse $cx,$((h*40/100)) $((w*20/100)),$((h*19/100)) 0,360" \
    -draw "path 'M $((w*14/100)),$h C $((w*16/100)),$((h*72/100)) $((w*33/100)),$((h*64/100)) $cx,$((h*64/100)) C $((w*67/100)),$((h*64/100)) $((w*84/100)),$((h*72/100)) $((w*86/100)),$h Z'" \
    -fill none -stroke "$ink" -strokewidth 3 -draw "ellipse $cx,$cy $((cx-2)),$((cy-2)) 0,360" \
    -stroke "$ink_soft" -strokewidth 1 -draw "ellipse $cx,$cy $((cx-7)),$((cy-7)) 0,360" \
    \( +clone -alpha extract -fill black -colorize 100 -fill white -draw "ellipse $cx,$cy $((cx-1)),$((cy-1)) 0,360" \) \
    -alpha off -compose CopyOpacity -composite "$3"
}

# Front: portrait in an oval, big numerals, title.
front() {
  note_body 320 190 60 "$work/front-body.png"
  medallion 100 134 "$work/medallion.png"
  convert "$work/front-body.png" \
    "$work/medallion.png" -geometry +198+28 -compose Over -composite \
    -font "$serif_bold" -fill "$ink" -pointsize 46 -annotate +98+118 '100' \
    -font "$serif_bold" -fill "$green_ink" -pointsize 18 -annotate +24+40 '100' \
    -font "$sans_bold" -fill "$slate" -pointsize 17 -annotate +92+54 'BANCONOTA' \
    -font "$serif" -fill "$ink" -pointsize 11 -annotate +118+140 'FAC-SIMILE' \
    -font "$serif_bold" -fill "$green_ink" -pointsize 18 -annotate +254+172 '100' \
    "$work/front-note.png"
  sky 366 260 "$work/sky.png"
  lay_note "$work/front-note.png" "$work/sky.png" 21 33 "$work/front.png"
  save_png "$work/front.png" "$out/placeholder-front.png"
}

# MVG of a small classical building (steps, columns, pediment) in a w-wide box at x,y.
building_mvg() { # x y w colour fill
  awk -v x0="$1" -v y0="$2" -v w="$3" -v c="$4" -v f="$5" 'BEGIN {
    h = w * 0.62
    printf "stroke %s\nstroke-width 1.2\nfill %s\n", c, f
    # pediment
    printf "polygon %.1f,%.1f %.1f,%.1f %.1f,%.1f\n", x0, y0 + h*0.30, x0 + w/2, y0, x0 + w, y0 + h*0.30
    printf "fill none\npolygon %.1f,%.1f %.1f,%.1f %.1f,%.1f\nfill %s\n", x0 + w*0.12, y0 + h*0.26, x0 + w/2, y0 + h*0.07, x0 + w*0.88, y0 + h*0.26, f
    # architrave
    printf "rectangle %.1f,%.1f %.1f,%.1f\n", x0 - 2, y0 + h*0.30, x0 + w + 2, y0 + h*0.38
    # columns
    n = 6; cw = w * 0.08
    for (i = 0; i < n; i++) {
      cx = x0 + w*0.07 + i * (w*0.86 - cw) / (n - 1)
      printf "rectangle %.1f,%.1f %.1f,%.1f\n", cx, y0 + h*0.40, cx + cw, y0 + h*0.84
      printf "line %.1f,%.1f %.1f,%.1f\n", cx + cw/2, y0 + h*0.42, cx + cw/2, y0 + h*0.82
    }
    # steps
    printf "rectangle %.1f,%.1f %.1f,%.1f\n", x0 - 2, y0 + h*0.85, x0 + w + 2, y0 + h*0.91
    printf "rectangle %.1f,%.1f %.1f,%.1f\n", x0 - 8, y0 + h*0.92, x0 + w + 8, y0 + h
  }'
}

# Back: a building, rosette, big numeral.
back() {
  note_body 320 190 0 "$work/back-body.png"
  convert "$work/back-body.png" \
    -draw "$(building_mvg 38 44 130 "$ink" 'rgba(246,239,217,0.85)')" \
    -font "$serif_bold" -fill "$ink" -pointsize 46 -annotate +190+104 '100' \
    -font "$sans_bold" -fill "$slate" -pointsize 17 -annotate +186+136 'BANCONOTA' \
    -font "$serif" -fill "$ink" -pointsize 11 -annotate +212+156 'FAC-SIMILE' \
    -font "$serif_bold" -fill "$green_ink" -pointsize 18 -annotate +24+172 '100' \
    -font "$serif_bold" -fill "$green_ink" -pointsize 18 -annotate +254+40 '100' \
    "$work/back-note.png"
  sky 366 260 "$work/sky.png"
  convert "$work/sky.png" -flop "$work/sky.png"
  lay_note "$work/back-note.png" "$work/sky.png" 21 33 "$work/back.png"
  save_png "$work/back.png" "$out/placeholder-back.png"
}

# A white rounded button with an icon and a label.
wide_button() { # icon label file
  convert -size 148x32 xc:none \
    -fill white -stroke '#9fb3c8' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 146.5,30.5 7,7' \
    -stroke '#dfe7ef' -draw 'line 7,29.5 140,29.5' \
    -draw "$(icon_mvg "$1" 12 6 0.8 "$slate")" \
    -stroke none -fill "$slate" -font "$sans_bold" -pointsize 14 -gravity west -annotate +42+0 "$2" \
    "$work/button.png"
  save_png "$work/button.png" "$out/$3"
}

# A line of text on a transparent strip, with a faint light halo so it reads on any background.
title_text() { # w h font size colour text file
  convert -size "$1x$2" xc:none -font "$3" -pointsize "$4" -gravity center \
    \( -size "$1x$2" xc:none -font "$3" -pointsize "$4" -gravity center -fill "$5" -annotate +0+0 "$6" \
       \( +clone -background '#0d2236' -shadow 35x2+2+2 \) +swap -background none -layers merge +repage \) \
    -gravity center -compose Over -composite "$work/text.png"
  save_png "$work/text.png" "$out/$7"
}

# The launcher's title and subtitle.
titles() {
  title_text 700 80 "$serif_bold" 58 "$steel" 'Nummoteca' launcher-title.png
  title_text 700 40 "$(fc-match -f '%{file}' 'Liberation Sans:italic')" 22 "$slate" \
    'Archivio della tua collezione di banconote' launcher-subtitle.png
}

# A small banknote w x h for emblems: paper, green frame, oval, numeral.
mini_note() { # w h file
  local w=$1 h=$2
  convert -size "${w}x${h}" gradient:"$paper_a-$paper_b" \
    -draw "$(guilloche_mvg "$w" $((h/2)) $((h/6)) 5 'rgba(63,107,90,0.40)' $((w/25)))" \
    -fill none -stroke "$green_ink" -strokewidth $((w/60+1)) \
    -draw "roundrectangle $((w/30+1)),$((w/30+1)) $((w-w/30-2)),$((h-w/30-2)) $((w/25+2)),$((w/25+2))" \
    -fill '#efe4c4' -stroke "$ink" -strokewidth $((w/100+1)) \
    -draw "ellipse $((w*72/100)),$((h/2)) $((w*14/100)),$((h*32/100)) 0,360" \
    -stroke none -fill 'rgba(91,74,42,0.6)' \
    -draw "ellipse $((w*72/100)),$((h*42/100)) $((w*5/100)),$((h*11/100)) 0,360" \
    -draw "path 'M $((w*63/100)),$((h*74/100)) C $((w*65/100)),$((h*58/100)) $((w*79/100)),$((h*58/100)) $((w*81/100)),$((h*74/100)) Z'" \
    -font "$serif_bold" -fill "$ink" -pointsize $((h*36/100)) -gravity west -annotate +$((w*10/100))+0 '100' \
    "$work/mini.png"
  round_corners "$work/mini.png" "$3" $((w/25+3)) 0
}

# Puts a shadow under a transparent picture.
with_shadow() { # in out
  convert "$1" \( +clone -background "$slate" -shadow 40x3+2+3 \) +swap -background none -layers merge +repage "$2"
}

# The window icon: a stylised banknote on a sky tile.
app_icon() {
  sky 256 256 "$work/tile-sky.png"
  round_corners "$work/tile-sky.png" "$work/tile.png" 44 8
  mini_note 212 124 "$work/note.png"
  with_shadow "$work/note.png" "$work/note-s.png"
  convert "$work/note-s.png" -background none -rotate -12 "$work/note-r.png"
  convert "$work/tile.png" "$work/note-r.png" -gravity center -geometry +0+4 -compose Over -composite \
    -fill none -stroke 'rgba(31,59,87,0.35)' -strokewidth 2 -draw 'roundrectangle 9,9 246,246 43,43' \
    "$work/app.png"
  save_png "$work/app.png" "$out/app-icon.png"
}

# The launcher's archive emblems: a folder holding a note, with a plus / opened.
folder_emblem() { # open|plus file
  local mode=$1
  mini_note 150 88 "$work/note.png"
  convert "$work/note.png" -background none -rotate -8 "$work/note-r.png"
  convert -size 256x256 xc:none \
    -fill '#b9d7f0' -stroke "$steel" -strokewidth 4 \
    -draw 'path "M 28,70 L 28,54 Q 28,44 38,44 L 96,44 Q 104,44 110,52 L 118,62 L 218,62 Q 228,62 228,72 L 228,210 Q 228,220 218,220 L 38,220 Q 28,220 28,210 Z"' \
    "$work/note-r.png" -geometry +46+40 -compose Over -composite "$work/emblem.png"
  if [ "$mode" = open ]; then
    convert "$work/emblem.png" -fill "$sky_low" -stroke "$steel" -strokewidth 4 \
      -draw 'path "M 28,214 L 58,112 Q 61,104 70,104 L 240,104 Q 250,104 247,114 L 219,212 Q 217,220 208,220 L 34,220 Q 27,220 28,214 Z"' \
      "$work/emblem.png"
  else
    convert "$work/emblem.png" -fill '#d6e9f8' -stroke "$steel" -strokewidth 4 \
      -draw 'roundrectangle 28,100 228,220 12,12' \
      -fill "$green_ink" -stroke white -strokewidth 5 -draw 'circle 196,196 196,150' \
      -stroke white -strokewidth 12 -draw 'line 196,172 196,220' -draw 'line 172,196 220,196' \
      "$work/emblem.png"
  fi
  with_shadow "$work/emblem.png" "$work/emblem-s.png"
  convert "$work/emblem-s.png" -gravity center -background none -extent 256x256 "$work/emblem-s.png"
  save_png "$work/emblem-s.png" "$out/$2"
}

# The login window's logo: a note with a padlock in front.
login_logo() {
  mini_note 80 48 "$work/note.png"
  convert "$work/note.png" -background none -rotate -10 "$work/note-r.png"
  convert -size 96x96 xc:none "$work/note-r.png" -geometry +0+6 -compose Over -composite \
    -fill none -stroke "$slate" -strokewidth 6 -draw 'roundrectangle 52,32 78,76 13,13' \
    -fill '#e9b949' -stroke "$slate" -strokewidth 3 -draw 'roundrectangle 44,56 86,90 6,6' \
    -fill "$slate" -stroke none -draw 'circle 65,70 65,65' -draw 'rectangle 63,70 67,81' \
    "$work/login.png"
  save_png "$work/login.png" "$out/login-logo.png"
}

# The thin strip that leads to the web site.
website_strip() {
  convert -size 40x995 gradient:"#d6ebfa-#f3f9fe" -rotate -90 \
    -fill none -stroke '#9fc3e2' -strokewidth 1 -draw 'line 0,0.5 995,0.5' -draw 'line 0,39.5 995,39.5' \
    -draw "$(icon_mvg website 368 9 0.9 "$steel")" \
    -stroke none -fill "$slate" -font "$sans_bold" -pointsize 17 -gravity center -annotate +14+0 'Visita il sito di Nummoteca' \
    "$work/strip.png"
  save_png "$work/strip.png" "$out/website-strip.png"
}

# ---- Photo capture and viewing: the slideshow's waiting picture, the webcam window's placeholders ----

# The slideshow's first picture: large words on white, 677 x 184.
slideshow_wait() {
  convert -size 677x184 xc:white \
    -font "$sans_bold" -fill "$steel" -pointsize 50 -gravity north -annotate +0+28 'Slide show in avvio' \
    -font "$(fc-match -f '%{file}' 'Liberation Sans:italic')" -fill "$slate" -pointsize 30 -gravity north \
    -annotate +0+112 'Attendere prego...' \
    "$work/slideshow.png"
  save_png "$work/slideshow.png" "$out/slideshow-wait.png"
}

# A placeholder of the webcam window, 366 x 274: a pale panel, a drawn object and a caption.
capture_placeholder() { # mvg caption file
  convert -size 366x274 gradient:"$sky_low-#d3e6f5" \
    -draw "$1" \
    -stroke none -fill "$slate" -font "$sans_bold" -pointsize 18 -gravity south -annotate +0+22 "$2" \
    "$work/capture.png"
  save_png "$work/capture.png" "$out/$3"
}

# A webcam on its stand: round body, lens, foot.
webcam_mvg() {
  printf 'stroke %s\nstroke-width 4\nfill #f4f8fc\n' "$slate"
  printf 'circle 183,105 183,43\n'
  printf 'fill %s\ncircle 183,105 183,80\nfill #6fa8d8\ncircle 183,105 183,92\n' "$steel"
  printf 'fill white\nstroke none\ncircle 176,98 176,93\n'
  printf 'stroke %s\nstroke-width 4\nfill none\nline 183,167 183,190\n' "$slate"
  printf 'fill #f4f8fc\nroundrectangle 138,190 228,204 6,6\n'
}

capture_placeholders() {
  capture_placeholder "$(webcam_mvg)" 'Webcam spenta' webcam-placeholder.png
  capture_placeholder "$(icon_mvg photo-webcam 123 56 5 "$slate")" 'Nessuna foto catturata' photo-camera-placeholder.png
}

# ---- Attachments window ----

# The banner of the attachments window: a paper clip beside three lines of directions.
attach_banner() {
  local regular
  regular=$(fc-match -f '%{file}' 'Liberation Sans')
  convert -size 610x78 xc:none \
    -fill white -stroke '#9fc3e3' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 609.5,77.5 8,8' \
    -fill "$sky_low" -stroke none -draw 'roundrectangle 8,8 62,69 6,6' \
    -draw "$(icon_mvg attach 11 15 2.0 "$steel")" \
    -stroke none -fill "$slate" -font "$regular" -pointsize 13 \
    -annotate +76+23 'Scegliere i file da allegare alla scheda con il pulsante Sfoglia...' \
    -annotate +76+44 'Poi fare clic su Applica e chiudi e, nella scheda, su Salva per conservare le modifiche.' \
    -annotate +76+65 'Premere Apri per aprire il file allegato con il programma associato.' \
    "$work/banner.png"
  save_png "$work/banner.png" "$out/attach-banner.png"
}

# ---------------------------------------------------------------------------
# The application icon at the sizes of the desktop menu (hicolor theme); the
# 256-pixel one is app-icon.png itself.
menu_icons() {
  local size
  for size in 48 64 128; do
    convert "$out/app-icon.png" -filter Lanczos -resize "${size}x${size}" "$work/menu.png"
    save_png "$work/menu.png" "$out/app-icon-$size.png"
  done
}
# ---------------------------------------------------------------------------

front
back
wide_button attach 'Allega file' attach-wide.png
wide_button print 'Stampa' print-wide.png
titles
folder_emblem plus create-archive.png
folder_emblem open open-archive.png
login_logo
website_strip
app_icon
slideshow_wait
capture_placeholders
attach_banner

# ---------------------------------------------------------------------------
# Card print and preview windows: their banners and the fallback picture.

# A miniature of the printed card sheet: archive name, blue title bar, photo, field boxes.
sheet_mini() { # w h file
  local w=$1 h=$2 royal='#4169e1'
  local m=$((w/14)) inner=$((w - 2*(w/14)))
  local photo_h=$((inner*121/188)) y
  mini_note $((inner*80/100)) $((photo_h*80/100)) "$work/sheet-note.png"
  {
    printf 'fill white\nstroke #9fb3c8\nstroke-width 1\nrectangle 0.5,0.5 %d,%d\n' $((w-1)) $((h-1))
    printf 'stroke none\nfill %s\nrectangle %d,%d %d,%d\n' "$royal" "$m" $((m+4)) $((w-m)) $((m+12))
    printf 'fill #e9f5fd\nrectangle %d,%d %d,%d\n' "$m" $((m+16)) $((w-m)) $((m+16+photo_h))
    y=$((m + 22 + photo_h))
    while [ $((y + 9)) -lt $((h - m)) ]; do
      printf 'fill %s\nrectangle %d,%d %d,%d\n' "$royal" "$m" "$y" $((m+inner*48/100)) $((y+3))
      printf 'rectangle %d,%d %d,%d\n' $((m+inner*52/100)) "$y" $((w-m)) $((y+3))
      printf 'fill none\nstroke #5b6b7a\nstroke-width 0.6\nrectangle %d,%d %d,%d\n' "$m" $((y+4)) $((m+inner*48/100)) $((y+8))
      printf 'rectangle %d,%d %d,%d\nstroke none\n' $((m+inner*52/100)) $((y+4)) $((w-m)) $((y+8))
      y=$((y + 12))
    done
  } > "$work/sheet.mvg"
  convert -size "${w}x${h}" xc:none -draw "$(cat "$work/sheet.mvg")" \
    "$work/sheet-note.png" -geometry +$((m + inner*10/100))+$((m + 16 + photo_h*10/100)) -compose Over -composite "$3"
}

# A window banner: sky, the tilted sheet and a large icon beside it.
report_banner() { # icon file
  sky 400 150 "$work/banner-sky.png"
  sheet_mini 86 120 "$work/sheet-mini.png"
  with_shadow "$work/sheet-mini.png" "$work/sheet-s.png"
  convert "$work/sheet-s.png" -background none -rotate -6 "$work/sheet-r.png"
  convert -size 120x120 xc:none -draw "$(icon_mvg "$1" 0 0 5 "$slate")" "$work/banner-icon.png"
  convert "$work/banner-sky.png" "$work/sheet-r.png" -geometry +96+6 -compose Over -composite \
    "$work/banner-icon.png" -geometry +212+16 -compose Over -composite "$work/banner.png"
  round_corners "$work/banner.png" "$work/banner-r.png" 12 0
  save_png "$work/banner-r.png" "$out/$2"
}

# Printed in the photo box when the editor's photo cannot be copied: 297 x 184.
print_fallback() {
  note_body 297 184 0 "$work/fallback-body.png"
  convert "$work/fallback-body.png" \
    -draw "$(icon_mvg photo-zoom 124 34 2 "$green_ink")" \
    -font "$sans_bold" -fill "$slate" -pointsize 17 -gravity center -annotate +0+28 'FOTO NON DISPONIBILE' \
    "$work/fallback.png"
  save_png "$work/fallback.png" "$out/print-fallback.png"
}

report_banner print print-window.png
report_banner preview preview-window.png
print_fallback
menu_icons

# ---------------------------------------------------------------------------
# Statistics: the editor's command in its status bar, a white pill that sits
# inside the 32-pixel bar.
statistics_button() {
  convert -size 136x26 xc:none \
    -fill white -stroke '#9fb3c8' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 134.5,24.5 7,7' \
    -draw "$(icon_mvg statistics 10 4 0.75 "$slate")" \
    -stroke none -fill "$slate" -font "$sans_bold" -pointsize 13 -gravity west -annotate +36+0 'Statistiche' \
    "$work/statistics.png"
  save_png "$work/statistics.png" "$out/statistics-wide.png"
}

statistics_button

# The gallery: a pill of the same kind beside it, with a drawn grid of photos.
gallery_button() {
  convert -size 112x26 xc:none \
    -fill white -stroke '#9fb3c8' -strokewidth 1 -draw 'roundrectangle 0.5,0.5 110.5,24.5 7,7' \
    -fill none -stroke "$slate" -strokewidth 1.5 \
    -draw 'roundrectangle 11.5,5.5 18.5,11.5 1.5,1.5' -draw 'roundrectangle 21.5,5.5 28.5,11.5 1.5,1.5' \
    -draw 'roundrectangle 11.5,14.5 18.5,20.5 1.5,1.5' -draw 'roundrectangle 21.5,14.5 28.5,20.5 1.5,1.5' \
    -stroke none -fill "$slate" -font "$sans_bold" -pointsize 13 -gravity west -annotate +36+0 'Galleria' \
    "$work/gallery.png"
  save_png "$work/gallery.png" "$out/gallery-wide.png"
}

gallery_button
