#include "WindowFixture.h"

#include "FileBytes.h"
#include "PhotoImport.h"
#include "SyntheticImages.h"
#include "TPicture.h"
#include "WebExport.h"

#include <cstring>

namespace varnelio::test {

void WindowFixture::SetUpTestSuite() {
    RegisterPhotoFormats();
}

TForm1& WindowFixture::CreateWindow(std::vector<std::string> params) {
    app_->setParams(std::move(params));
    TForm1* form = nullptr;
    app_->CreateForm(form);
    return *form;
}

void WindowFixture::Close(TForm1& form) {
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
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> file(54 + imageBytes);
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&file[at], &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&file[54 + rowBytes * static_cast<std::uint32_t>(height - 1 - y)], pixels.ScanLine(y),
                    static_cast<std::size_t>(width) * 3);
    }
    return FileWith(name, file);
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
    TPicture picture;
    picture.LoadFromFile(photo);
    TBitmap work;
    FlattenPhoto(picture, work);
    const std::string path = home_.File("expected.jpg");
    ExportWebJpeg(work, longSide, quality, path);
    return ReadWholeFile(path);
}

} // namespace varnelio::test
