#include "columns.h"

namespace calc {
namespace {

std::array<std::string_view, ColumnCount> HeadersIn(Language language) {
    std::array<std::string_view, ColumnCount> headers;
    for (std::size_t i = 0; i < Columns.size(); ++i) headers[i] = Pattern(Columns[i].header, language);
    return headers;
}

}  // namespace

const std::array<std::string_view, ColumnCount>& ResultHeadersIn(Language language) {
    // The catalogue is constant, so the lists are made once, on first use.
    static const auto chinese = HeadersIn(Language::Chinese);
    static const auto english = HeadersIn(Language::English);
    return language == Language::English ? english : chinese;
}

}  // namespace calc
