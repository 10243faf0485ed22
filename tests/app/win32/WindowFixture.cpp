/*
 * Carries out the window tests' start-up and closing and makes their photo files. StartWindow and
 * Close both process waiting messages before returning, so tests can check the effects at once.
 * The photo makers go through FileWith, which creates the folders a name needs.
 */
#include "tests/app/win32/WindowFixture.h"

#include "pipeline/PhotoImport.h"
#include "pipeline/WebExport.h"
#include "platform/core/FileBytes.h"
#include "platform/core/FilePaths.h"
#include "platform/core/windows/WideText.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SyntheticImages.h"
#include "tests/support/WindowRoute.h"

namespace varnelio::test {

void WindowFixture::SetUpTestSuite() {
    RegisterPhotoFormats();
}

TForm1& WindowFixture::StartWindow(std::vector<std::string> params) {
    // Set before the form is created, because start-up reads the arguments during creation or the
    // messages that follow.
    app_->setParams(std::move(params));
    TForm1* form = nullptr;
    app_->CreateForm(form);
    ProcessMessages();
    return *form;
}

void WindowFixture::Close(TForm1& form) {
    form.Show();
    form.Close();
    ProcessMessages();
}

std::string PathText(const std::filesystem::path& path) {
    // Converted from the wide form to keep accented letters; make_preferred changes a path in
    // place, so it works on a copy.
    return Utf8(std::filesystem::path(path).make_preferred().wstring());
}

std::string WindowFixture::Photo(const std::string& name, int width, int height) {
    // The empty file is there for its folders and full path; the JPEG then replaces it.
    const std::string path = FileWith(name, {});
    WriteJpegFile(GradientBitmap(width, height), path, 90);
    return path;
}

std::string WindowFixture::BmpPhoto(const std::string& name, int width, int height) {
    return FileWith(name, Bmp24Of(GradientBitmap(width, height)));
}

std::string WindowFixture::FileWith(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path file = dir_.Path() / "photos" / PathOf(name);
    std::filesystem::create_directories(file.parent_path());
    const std::string path = PathText(file);
    WriteFileReplacing(path, bytes);
    return path;
}

std::vector<std::uint8_t> WindowFixture::ExpectedWebJpeg(const std::string& photo, int longSide,
                                                         int quality) {
    return WindowRouteExport(photo, longSide, quality, dir_.File("expected.jpg"));
}

} // namespace varnelio::test
