#include "console/charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "console/display_width.h"

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
// No character of the sets in use is longer; a longer run of bytes that is still incomplete is
// taken as one that does not convert.
constexpr std::size_t kLongestCharacter = 4;
// Room for one character as the terminal's set or the setup's spells it.
constexpr std::size_t kShownRoom = 16;
constexpr std::size_t kNameRoom = 64;

struct Conversion {
  iconv_t toTerminal = kClosed;
  iconv_t toSetup = kClosed;
  iconv_t toCodePoint = kClosed;  // the terminal's set to UTF-32LE, when it is no UTF-8
  bool terminalIsUtf8 = false;
  bool active = false;
};

Conversion& conversion() {
  static Conversion state;
  return state;
}

enum class Step { kDone, kIncomplete, kInvalid };

// Converts `input` whole, from a fresh start: a character at a time is all the console needs.
Step convertWhole(iconv_t descriptor, std::string_view input, char* out, std::size_t capacity,
                  std::size_t& put) {
  ::iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* to = out;
  std::size_t toLeft = capacity;
  put = 0;
  if (::iconv(descriptor, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
    return errno == EINVAL ? Step::kIncomplete : Step::kInvalid;
  }
  if (::iconv(descriptor, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
    return Step::kInvalid;
  }
  put = capacity - toLeft;
  return Step::kDone;
}

bool isAscii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

// Controls, space, digits and most signs continue no multibyte character in any of the sets
// in use: a character that does not convert ends before such a byte, so it is shown.
bool continuesNoCharacter(char c) {
  return static_cast<unsigned char>(c) < 0x40;
}

std::string_view replacement() {
  return conversion().terminalIsUtf8 ? "\xEF\xBF\xBD" : "?";
}

// A C1 control in the terminal's set: a terminal takes U+009B as CSI, U+009D as OSC, and so on.
bool isC1Control(std::string_view shown) {
  if (conversion().terminalIsUtf8) {
    return shown.size() == 2 && shown[0] == '\xC2' && static_cast<unsigned char>(shown[1]) < 0xA0;
  }
  return shown.size() == 1 && static_cast<unsigned char>(shown[0]) >= 0x80 &&
         static_cast<unsigned char>(shown[0]) < 0xA0;
}

// The setup-set character at the start of `text` on the screen: its bytes in `text` and what
// shows for it.
std::size_t nextShownCharacter(std::string_view text, char* shown, std::size_t& shownLength) {
  if (isAscii(text[0])) {
    shown[0] = text[0];
    shownLength = 1;
    return 1;
  }
  std::size_t tried = 1;
  std::size_t length = 0;
  for (; tried <= kLongestCharacter && tried <= text.size(); ++tried) {
    Step step = convertWhole(conversion().toTerminal, text.substr(0, tried), shown, kShownRoom,
                             shownLength);
    if (step == Step::kDone) {
      if (!isC1Control(std::string_view(shown, shownLength))) return tried;
      length = tried;
      break;
    }
    if (step == Step::kInvalid) break;
  }
  if (length == 0) {
    length = 1;
    while (length < tried && length < text.size() && !continuesNoCharacter(text[length])) {
      ++length;
    }
  }
  std::string_view mark = replacement();
  mark.copy(shown, mark.size());
  shownLength = mark.size();
  return length;
}

bool isUtf8Name(std::string_view name) {
  return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

// The first byte below 0x80 that is no whole character converting on its own, or -1.
int firstLostAsciiByte(iconv_t toTerminal) {
  char out[kShownRoom];
  std::size_t put = 0;
  for (int byte = 0; byte < 0x80; ++byte) {
    char c = static_cast<char>(byte);
    if (convertWhole(toTerminal, std::string_view(&c, 1), out, sizeof out, put) != Step::kDone) {
      return byte;
    }
  }
  return -1;
}

// Every ASCII byte alone must be a whole character that converts.
bool keepsAsciiBytes(iconv_t toTerminal) {
  return firstLostAsciiByte(toTerminal) < 0;
}

// iconv takes NUL-terminated names.
bool copyName(std::string_view name, char (&room)[kNameRoom]) {
  if (name.empty() || name.size() >= kNameRoom) return false;
  name.copy(room, name.size());
  room[name.size()] = '\0';
  return true;
}

void closeAll(Conversion& state) {
  for (iconv_t* descriptor : {&state.toTerminal, &state.toSetup, &state.toCodePoint}) {
    if (*descriptor != kClosed) ::iconv_close(*descriptor);
    *descriptor = kClosed;
  }
  state.active = false;
}

}  // namespace

bool startCharsetConversion(std::string_view setupSet, std::string_view terminalSet) {
  stopCharsetConversion();
  char setup[kNameRoom];
  char screen[kNameRoom];
  if (!copyName(setupSet, setup) || !copyName(terminalSet, screen)) return false;
  Conversion& state = conversion();
  state.toTerminal = ::iconv_open(screen, setup);
  state.toSetup = ::iconv_open(setup, screen);
  state.terminalIsUtf8 = isUtf8Name(terminalSet);
  if (!state.terminalIsUtf8) state.toCodePoint = ::iconv_open("UTF-32LE", screen);
  bool opened = state.toTerminal != kClosed && state.toSetup != kClosed &&
                (state.terminalIsUtf8 || state.toCodePoint != kClosed);
  if (!opened || !keepsAsciiBytes(state.toTerminal)) {
    closeAll(state);
    return false;
  }
  state.active = true;
  return true;
}

void stopCharsetConversion() {
  closeAll(conversion());
}

bool charsetConverts() {
  return conversion().active;
}

bool terminalTakesUtf8() {
  return isUtf8Name(::nl_langinfo(CODESET));
}

std::string_view localeCharacterSet() {
  std::setlocale(LC_CTYPE, "");
  return ::nl_langinfo(CODESET);
}

// UTF-8 holds every character: what is lost on the way to it is lost by the setup's set itself.
CharsetRefusal charsetRefusal(std::string_view setupSet, std::string_view terminalSet,
                              int& lackingByte) {
  lackingByte = -1;
  char setup[kNameRoom];
  char screen[kNameRoom];
  if (!copyName(setupSet, setup) || !copyName(terminalSet, screen)) return CharsetRefusal::kUnknown;
  iconv_t toUtf8 = ::iconv_open("UTF-8", setup);
  iconv_t toTerminal = ::iconv_open(screen, setup);
  CharsetRefusal refusal = CharsetRefusal::kUnknown;
  if (toUtf8 != kClosed && toTerminal != kClosed) {
    if (!keepsAsciiBytes(toUtf8)) {
      refusal = CharsetRefusal::kAsciiLost;
    } else {
      lackingByte = firstLostAsciiByte(toTerminal);
      refusal = lackingByte >= 0 ? CharsetRefusal::kLocaleLacks : CharsetRefusal::kUnknown;
    }
  }
  if (toUtf8 != kClosed) ::iconv_close(toUtf8);
  if (toTerminal != kClosed) ::iconv_close(toTerminal);
  return refusal;
}

bool startSetupCharacterSet(std::string_view setupSet) {
  std::string_view terminalSet = localeCharacterSet();
  return setupSet.empty() || startCharsetConversion(setupSet, terminalSet);
}

std::size_t convertForScreen(std::string_view& text, char* buffer, std::size_t capacity) {
  if (!charsetConverts()) {
    std::size_t put = text.size() < capacity ? text.size() : capacity;
    text.copy(buffer, put);
    text.remove_prefix(put);
    return put;
  }
  std::size_t put = 0;
  char shown[kShownRoom];
  while (!text.empty()) {
    std::size_t shownLength = 0;
    std::size_t taken = nextShownCharacter(text, shown, shownLength);
    if (put + shownLength > capacity) break;
    std::memcpy(buffer + put, shown, shownLength);
    put += shownLength;
    text.remove_prefix(taken);
  }
  return put;
}

std::size_t lengthWithoutCutCharacter(std::string_view text) {
  std::size_t at = 0;
  if (!charsetConverts()) {
    std::mbstate_t state{};
    while (at < text.size()) {
      std::size_t length = std::mbrtowc(nullptr, text.data() + at, text.size() - at, &state);
      if (length == static_cast<std::size_t>(-2)) return at;
      if (length == static_cast<std::size_t>(-1) || length == 0) {
        state = std::mbstate_t{};
        length = 1;
      }
      at += length;
    }
    return at;
  }
  char shown[kShownRoom];
  while (at < text.size()) {
    if (isAscii(text[at])) {
      ++at;
      continue;
    }
    std::size_t length = 1;
    for (std::size_t tried = 1; tried <= kLongestCharacter; ++tried) {
      if (at + tried > text.size()) return at;
      std::size_t put = 0;
      Step step =
          convertWhole(conversion().toTerminal, text.substr(at, tried), shown, sizeof shown, put);
      if (step == Step::kDone) length = tried;
      if (step != Step::kIncomplete) break;
    }
    at += length;
  }
  return at;
}

int terminalCharacterColumns(std::string_view shown) {
  if (shown.empty()) return 0;
  char32_t point = 0;
  std::size_t length = 0;
  const Conversion& state = conversion();
  if (!state.active || state.terminalIsUtf8) {
    return decodeUtf8(shown, length, point) ? columnsOfCodePoint(point) : 1;
  }
  unsigned char bytes[kShownRoom];
  std::size_t put = 0;
  if (convertWhole(state.toCodePoint, shown, reinterpret_cast<char*>(bytes), sizeof bytes, put) !=
          Step::kDone ||
      put != 4) {
    return 1;
  }
  point = static_cast<char32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
  return columnsOfCodePoint(point);
}

TypedConversion convertTypedCharacter(std::string_view typed, char* out, std::size_t capacity,
                                      std::size_t& put) {
  switch (convertWhole(conversion().toSetup, typed, out, capacity, put)) {
    case Step::kDone:
      return TypedConversion::kDone;
    case Step::kIncomplete:
      return typed.size() < kLongestCharacter ? TypedConversion::kIncomplete
                                              : TypedConversion::kInvalid;
    case Step::kInvalid:
      break;
  }
  return TypedConversion::kInvalid;
}
