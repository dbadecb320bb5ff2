// The module's C interface, all the page calls. Texts cross as UTF-8 bytes in
// the module's memory: the page asks quillon_alloc for room, writes a request
// (see api.h) there, calls quillon_answer with its address and length, reads
// the answer's length from the result and its bytes from
// quillon_answer_text(), and frees the request with quillon_free. The answer
// stays valid until the next call of quillon_answer.

#include "api.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

std::string lastAnswer;

}  // namespace

extern "C" {

__attribute__((export_name("quillon_alloc"))) char* quillon_alloc(std::size_t size) {
    return static_cast<char*>(std::malloc(size == 0 ? 1 : size));
}

__attribute__((export_name("quillon_free"))) void quillon_free(char* block) { std::free(block); }

__attribute__((export_name("quillon_answer"))) std::size_t quillon_answer(const char* request, std::size_t length) {
    lastAnswer = web::Answer(std::string_view(request, length));
    return lastAnswer.size();
}

__attribute__((export_name("quillon_answer_text"))) const char* quillon_answer_text() { return lastAnswer.data(); }

}  // extern "C"
