#include "render/text_escapes.h"

#include "render/magnetic_track.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

// Glyph indices of common TrueType fonts sit 29 below the characters.
constexpr DWORD kGlyphIndexBias = 29;

bool IsCommandLetter(DWORD c) {
  switch (c) {
    case '1':
    case '2':
    case '3':
    case 'I':
    case 'T':
    case 'd':
    case 'i':
    case 't':
      return true;
    default:
      return false;
  }
}

// Data that no longer fit the data command are dropped whole: the printer
// never gets them cut.
BOOL AppendCommandUnit(PrinterDevice* dev, WCHAR unit) {
  if (AppendCommandText(dev, &unit, 1)) return TRUE;
  const DWORD error = GetLastError();
  ResetCommandText(dev);
  SetLastError(error);
  return FALSE;
}

void Open(TextEscape& esc, const RECTL& box) { esc = {1, box.top, box.bottom, 0}; }

// Takes the command's letter; FALSE only when the command text is full.
BOOL StartCommand(PrinterDevice* dev, WCHAR letter) {
  TextEscape& esc = dev->escape;
  if (letter == 'd') {
    // A back page adds to the data its front collected.
    if (!IsBackPage(dev)) ResetCommandText(dev);
    if (!AppendCommandUnit(dev, static_cast<WCHAR>('~' | 'd' << 8))) return FALSE;
  }
  esc.command = letter;
  return TRUE;
}

BOOL CommandCharacter(PrinterDevice* dev, DWORD c) {
  switch (dev->escape.command) {
    case '1':
    case '2':
    case '3':
      AppendTrackChar(dev, dev->escape.command - '1', static_cast<BYTE>(c));
      return TRUE;
    case 'd':
      return AppendCommandUnit(dev, static_cast<WCHAR>(c));
    default:  // 'I', 'T', 'i', 't' swallow their text
      return TRUE;
  }
}

}  // namespace

BOOL ParseTextEscapes(PrinterDevice* dev, const STROBJ* pstro, LONG* consumed) {
  *consumed = 0;
  if (!pstro->pwszOrg) return TRUE;
  const bool glyphs = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
  const RECTL& box = pstro->rclBkGround;
  TextEscape& esc = dev->escape;
  LONG count = 0;
  for (ULONG i = 0; i < pstro->cGlyphs; ++i) {
    const DWORD c = pstro->pwszOrg[i] + (glyphs ? kGlyphIndexBias : 0);
    if (!esc.active) {
      if (c == '~') {
        Open(esc, box);
        ++count;
      } else if (i == 0) {
        break;
      }
    } else if (esc.lineTop != box.top || esc.lineBottom != box.bottom) {
      // A string on another line ends the escape unless it opens a new one.
      if (c == '~') {
        Open(esc, box);
        ++count;
      } else {
        esc.active = 0;
      }
    } else if (esc.command == 0) {
      if (!IsCommandLetter(c)) {
        --count;
        break;
      }
      if (!StartCommand(dev, static_cast<WCHAR>(c))) return FALSE;
      ++count;
    } else if (c == '~') {
      // Data keep their '~'; any other command ends and a new one begins.
      if (esc.command == 'd') {
        if (!AppendCommandUnit(dev, u'~')) return FALSE;
      } else {
        esc.command = 0;
      }
      ++count;
    } else {
      if (!CommandCharacter(dev, c)) return FALSE;
      ++count;
    }
  }
  *consumed = count;
  return TRUE;
}

}  // namespace t65::render
