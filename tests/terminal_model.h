// A small terminal model for the pseudo-terminal tests: what a screen
// shows of the program's output, wrapped, overwritten, erased, and
// re-flowed when the terminal narrows.
#ifndef VELMORA_TESTS_TERMINAL_MODEL_H_
#define VELMORA_TESTS_TERMINAL_MODEL_H_

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace pty_testing {

// A terminal that `width` columns wide shows what is written to it: carriage
// returns, line ends, overwritten characters, lines wrapped at the last
// column (as a VT100 does: the wrap waits for the next character), the
// cursor moved up (ESC [ n A) and the display erased from the cursor on
// (ESC [ J, ESC [ K); other escape sequences are left out. Narrowed, it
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
      } else if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
        std::size_t count = 0;
        for (i += 2; i < output.size() && std::isdigit(output[i]); ++i) {
          count = count * 10 + static_cast<std::size_t>(output[i] - '0');
        }
        while (i < output.size() &&
               !std::isalpha(static_cast<unsigned char>(output[i]))) {
          ++i;
        }
        if (i < output.size()) Control(output[i], count);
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
    line[column_] = c;
    if (column_ + 1 == width_) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }

  void Control(char final, std::size_t count) {
    if (final == 'A') {
      row_ -= std::min(row_, std::max<std::size_t>(count, 1));
      wrap_pending_ = false;
    } else if (final == 'K' || final == 'J') {
      if (rows_[row_].size() > column_) rows_[row_].resize(column_);
      if (final == 'J') {
        rows_.resize(row_ + 1);
        wrapped_.resize(row_ + 1);
        wrapped_[row_] = false;
      }
    }
  }

  std::size_t width_;
  std::vector<std::string> rows_;
  std::vector<bool> wrapped_ = {false};  // row i goes on in row i + 1
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;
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

#endif  // VELMORA_TESTS_TERMINAL_MODEL_H_
