#pragma once
// The process's number formats of a decimal-comma language (German) while this object
// lives: Qt's default locale, the C library's LC_NUMERIC and the C++ global locale.
// The earlier ones come back at its end. The C and C++ libraries need the system's
// de_DE.UTF-8 locale, which scripts/install-deps makes.

#include <QLocale>
#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

class DecimalCommaLocale {
public:
  static constexpr const char* kName = "de_DE.UTF-8";

  DecimalCommaLocale() : qt_(QLocale()), c_(std::setlocale(LC_ALL, nullptr)) {
    try {
      cpp_ = std::locale::global(std::locale(std::locale(), kName, std::locale::numeric));
    } catch (const std::runtime_error&) {
      return;  // no such locale on this system
    }
    std::setlocale(LC_NUMERIC, kName);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    made_ = true;
  }
  ~DecimalCommaLocale() {
    if (!made_) return;
    std::locale::global(cpp_);
    std::setlocale(LC_ALL, c_.c_str());
    QLocale::setDefault(qt_);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool Made() const { return made_; }

private:
  QLocale qt_;
  std::string c_;
  std::locale cpp_;
  bool made_ = false;
};
