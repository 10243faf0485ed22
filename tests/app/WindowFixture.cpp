/*
 * Builds the windows and the photos that the tests in this folder use. Photo files are written
 * under the home's "photos" folder from a computed gradient, so no image has to be shipped with
 * the tests. CreateWindow hands the arguments to the application and then has it create the form,
 * which runs the start-up before the test gets the form back.
 */
#include "WindowFixture.h"

#include "BmpBuilder.h"
#include "FileBytes.h"
#include "OpenWith.h"
#include "PhotoImport.h"
#include "SyntheticImages.h"
#include "WebExport.h"
#include "WindowRoute.h"

namespace varnelio::test {

void WindowFixture::SetUpTestSuite() {
    RegisterPhotoFormats();
}

void WindowFixture::TearDown() {
    // Runs before the fixture's members are destroyed, so background work ends while the home
    // folder and the recorders it uses still exist.
    FinishOpenWithUpdates();
}

TForm1& WindowFixture::CreateWindow(std::vector<std::string> params) {
    // Set before the form is created, because the start-up reads its arguments during CreateForm.
    app_->setParams(std::move(params));
    TForm1* form = nullptr;
    app_->CreateForm(form);
    return *form;
}

void WindowFixture::Close(TForm1& form) {
    // Shown first, so that a later check that the window is not visible says something about the
    // close.
    form.show();
    form.Close();
}

std::string WindowFixture::Photo(const std::string& name, int width, int height) {
    const std::filesystem::path file = home_.Path() / "photos" / name;
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.string();
    WriteJpegFile(GradientBitmap(width, height), path, 90);
    return path;
}

std::string WindowFixture::BmpPhoto(const std::string& name, int width, int height) {
    const TBitmap pixels = GradientBitmap(width, height);
    std::vector<std::vector<std::uint8_t>> rows; // stored bottom first
    for (int y = height - 1; y >= 0; --y) {
        // Each row is copied as 3 bytes a pixel, from the last line up, because a BMP with a
        // positive height stores its bottom row first.
        rows.emplace_back(pixels.ScanLine(y), pixels.ScanLine(y) + static_cast<std::size_t>(width) * 3);
    }
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixels = Rows(rows);
    return FileWith(name, BuildBmp(fields));
}

std::string WindowFixture::FileWith(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path file = home_.Path() / "photos" / name;
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.string();
    WriteFileReplacing(path, bytes);
    return path;
}

std::vector<std::uint8_t> WindowFixture::ExpectedWebJpeg(const std::string& photo, int longSide,
                                                         int quality) {
    // Written to a file of its own, so the preview under test is not overwritten by the export it
    // is compared with.
    return WindowRouteExport(photo, longSide, quality, home_.File("expected.jpg"));
}

} // namespace varnelio::test
