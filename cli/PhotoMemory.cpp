#include "PhotoMemory.h"

#include "BmpReader.h"
#include "ConversionMemory.h"
#include "FileHead.h"
#include "FileOpening.h"
#include "FilePaths.h"
#include "JpegRowReader.h"

namespace varnelio {

std::int64_t EstimatePhotoMemory(const std::string& photo, const BatchOptions& options) {
    const std::string extension = LowerCaseAscii(ExtractFileExt(photo));
    const float radius = options.kernel->Radius;
    try {
        if (extension == ".jpg" || extension == ".jpeg") {
            const FileStream file = OpenRegularFileStream(photo);
            const JpegFrame frame = ReadJpegFrame(file.get());
            return StreamedConversionBytes(frame, OutputSize(frame.width, frame.height, options.longSide),
                                           radius);
        }
        if (extension == ".bmp") {
            const FileHead head = ReadFileHead(photo, kBmpHeadBytes);
            const BmpDimensions bmp = ReadBmpDimensions(head.bytes, head.size);
            const TSize size{bmp.width, bmp.height};
            // The file as read, then the bitmap it makes and the working bitmap, then the export.
            return head.size +
                   BitmapExportBytes(size, OutputSize(size.Width, size.Height, options.longSide), radius);
        }
    } catch (const std::exception&) {
        // The conversion says what is wrong.
    }
    return 0;
}

} // namespace varnelio
