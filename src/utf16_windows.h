// Windows: names and text held in UTF-8, as the wide-character calls take
// them (UTF-16), and back.
#ifndef VELMORA_UTF16_WINDOWS_H_
#define VELMORA_UTF16_WINDOWS_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace velmora {

// `utf8` in UTF-16.
inline std::wstring Utf16(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = static_cast<int>(utf8.size());
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
  return wide;
}

// `wide` in UTF-8.
inline std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace velmora

#endif  // VELMORA_UTF16_WINDOWS_H_
