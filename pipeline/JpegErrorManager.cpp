/*
 * Replaces the library's error handling, which would print a message and exit the process, with a
 * jump back to the caller's setjmp. The message code stays in msg_code for the caller to read
 * after the jump.
 */
#include "pipeline/JpegErrorManager.h"

#include <cstdlib>

namespace varnelio {

namespace {

void ErrorExit(j_common_ptr cinfo) {
    // The cast holds because pub is the first member of JpegErrorManager.
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(manager->escape, 1);
}

void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char* buffer) {
    buffer[0] = '\0';
}

void ResetErrorManager(j_common_ptr cinfo) {
    cinfo->err->num_warnings = 0;
    cinfo->err->msg_code = 0;
}

} // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager) {
    // Fills in every field with the library's defaults, so the program's own functions must be set
    // after it.
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = ErrorExit;
    manager.pub.emit_message = EmitMessage;
    manager.pub.output_message = OutputMessage;
    manager.pub.format_message = FormatMessage;
    manager.pub.reset_error_mgr = ResetErrorManager;
    return &manager.pub;
}

void JpegEscape(j_common_ptr cinfo, int code) {
    cinfo->err->msg_code = code;
    (*cinfo->err->error_exit)(cinfo);
    // error_exit never returns; this keeps [[noreturn]] honest should a manager ever do so.
    std::abort();
}

} // namespace varnelio
