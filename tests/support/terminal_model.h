// A small terminal model for the pseudo-terminal tests: what a screen
// shows of the program's output, wrapped, overwritten, erased, and
// re-flowed when the terminal narrows.
#ifndef VELMORA_TESTS_SUPPORT_TERMINAL_MODEL_H_
#define VELMORA_TESTS_SUPPORT_TERMINAL_MODEL_H_

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace velmora {

namespace pty_testing {

// A terminal that `width` columns wide shows what is written to it: carriage
// returns, line ends, backspaces, overwritten characters, lines wrapped at
// the last column (as a VT100 does: the wrap waits for the next character)
// unless autowrap is off (ESC [ ? 7 l), the cursor moved (ESC [ n A, B, C,
// D, G), the display erased from the cursor on (ESC [ J, ESC [ K),
// characters deleted (ESC [ n P) or inserted (ESC [ n @, and in insert
// mode, ESC [ 4 h); other escape sequences are left out. Narrowed, it
// re-flows its lines as most terminals do: a wrapped line is one line, laid
// out anew on the new width, the cursor at the same place within it.
class Terminal {
 public:
  explicit Terminal(std::size_t width) : width_(width), rows_(1) {}

  void Write(const std::string& output) {
    for (std::size_t i = 0; i < output.size(); ++i) {
      const char c = output[i];
      if (c == '\r') {
        column_ = 0;
        wrap_pending_ = false;
      } else if (c == '\n') {
        NextRow();
        wrap_pending_ = false;
      } else if (c == '\b') {
        if (column_ > 0 && !wrap_pending_) --column_;
        wrap_pending_ = false;
      } else if (c == '\a') {
        // the bell shows nothing
      } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        i += 2;
        const bool private_mode = i < output.size() && output[i] == '?';
        if (private_mode) ++i;
        std::size_t count = 0;
        for (; i < output.size() && std::isdigit(output[i]); ++i) {
          count = count * 10 + static_cast<std::size_t>(output[i] - '0');
        }
        while (i < output.size() &&
               !std::isalpha(static_cast<unsigned char>(output[i])) &&
               output[i] != '@') {
          ++i;
        }
        if (i < output.size()) Control(output[i], count, private_mode);
      } else {
        Put(c);
      }
    }
  }

  void Narrow(std::size_t width) {
    // The lines as written, and where the cursor is within its line.
    std::vector<std::string> lines;
    std::size_t cursor_line = 0;
    std::size_t cursor_offset = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const bool continues = r > 0 && wrapped_[r - 1];
      if (!continues) lines.emplace_back();
      if (r == row_) {
        cursor_line = lines.size() - 1;
        cursor_offset = lines.back().size() + column_ + (wrap_pending_ ? 1 : 0);
      }
      std::string row = rows_[r];
      if (wrapped_[r]) row.resize(width_, ' ');
      lines.back() += row;
    }
    width_ = width;
    rows_.clear();
    wrapped_.clear();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const std::size_t first = rows_.size();
      const std::string& line = lines[l];
      for (std::size_t start = 0; start == 0 || start < line.size();
           start += width) {
        rows_.push_back(line.substr(start, width));
        wrapped_.push_back(start + width < line.size());
      }
      if (l != cursor_line) continue;
      row_ = first + cursor_offset / width;
      column_ = cursor_offset % width;
      wrap_pending_ = false;
      if (cursor_offset > 0 && column_ == 0 && cursor_offset >= line.size()) {
        row_ -= 1;  // just past a full last row: the wrap waits
        column_ = width - 1;
        wrap_pending_ = true;
      }
      while (row_ >= rows_.size()) {
        rows_.emplace_back();
        wrapped_.push_back(false);
      }
    }
  }

  // The rows shown, trailing blanks trimmed.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows = rows_;
    for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
    return rows;
  }

 private:
  void NextRow() {
    if (++row_ == rows_.size()) {
      rows_.emplace_back();
      wrapped_.push_back(false);
    }
  }

  void Put(char c) {
    if (wrap_pending_) {
      wrapped_[row_] = true;
      NextRow();
      column_ = 0;
      wrap_pending_ = false;
    }
    std::string& line = rows_[row_];
    if (line.size() <= column_) line.resize(column_ + 1, ' ');
    if (insert_) {
      line.insert(column_, 1, c);
      if (line.size() > width_) line.resize(width_);
    } else {
      line[column_] = c;
    }
    if (column_ + 1 < width_) {
      ++column_;
    } else if (autowrap_) {
      wrap_pending_ = true;
    }
  }

  void Control(char final, std::size_t count, bool private_mode) {
    const std::size_t n = std::max<std::size_t>(count, 1);
    std::string& line = rows_[row_];
    if (final == 'h' || final == 'l') {
      if (private_mode && count == 7) autowrap_ = final == 'h';
      if (!private_mode && count == 4) insert_ = final == 'h';
      return;
    }
    wrap_pending_ = false;
    switch (final) {
      case 'A': row_ -= std::min(row_, n); break;
      case 'B':
        for (std::size_t k = 0; k < n; ++k) NextRow();
        break;
      case 'C': column_ = std::min(column_ + n, width_ - 1); break;
      case 'D': column_ -= std::min(column_, n); break;
      case 'G': column_ = std::min(n, width_) - 1; break;
      case 'P':
        if (line.size() > column_) line.erase(column_, n);
        break;
      case '@':
        if (line.size() > column_) {
          line.insert(column_, n, ' ');
          if (line.size() > width_) line.resize(width_);
        }
        break;
      case 'K':
      case 'J':
        if (line.size() > column_) line.resize(column_);
        if (final == 'J') {
          rows_.resize(row_ + 1);
          wrapped_.resize(row_ + 1);
          wrapped_[row_] = false;
        }
        break;
    }
  }

  std::size_t width_;
  std::vector<std::string> rows_;
  std::vector<bool> wrapped_ = {false};  // row i goes on in row i + 1
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;
  bool autowrap_ = true;
  bool insert_ = false;
};

inline std::vector<std::string> Render(const std::string& output,
                                       std::size_t width) {
  Terminal terminal(width);
  terminal.Write(output);
  return terminal.Rows();
}

// The rows that `lines` take on a terminal `width` columns wide, trailing
// blanks trimmed as Render trims them.
inline std::vector<std::string> Wrapped(const std::vector<std::string>& lines,
                                        std::size_t width) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::size_t start = 0;
    do {
      std::string row = line.substr(start, width);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
      start += width;
    } while (start < line.size());
  }
  return rows;
}

}  // namespace pty_testing

}  // namespace velmora

#endif  // VELMORA_TESTS_SUPPORT_TERMINAL_MODEL_H_
