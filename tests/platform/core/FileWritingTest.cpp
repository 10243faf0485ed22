#include "platform/core/FileWriting.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileBytes.h"
#include "platform/core/RenameNoReplace.h"
#include "platform/core/TemporaryFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace varnelio {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

FileWriteOptions Keeping() {
    FileWriteOptions options;
    options.existing = ExistingFile::Keep;
    return options;
}

ino_t Inode(const std::string& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_ino;
}

// What the hooks below work on; the hook is a plain function, called in the middle of a write.
std::string watchedFolder;
std::string appearingFile;
std::vector<std::string> namesAtFinalStep;
int signalToRaise = 0;
bool raiseOnAnotherThread = false;

void RecordNames() {
    namesAtFinalStep = Names(watchedFolder);
}

void CreateAppearingFile() {
    WriteText(appearingFile, "theirs");
}

void RaiseSignal() {
    if (raiseOnAnotherThread) {
        std::thread([] { raise(signalToRaise); }).join();
    } else {
        raise(signalToRaise);
    }
}

class FileWriting : public ::testing::Test {
protected:
    void TearDown() override { SetBeforeFinalStepForTests(nullptr); }
    test::TempDir dir_;
};

TEST_F(FileWriting, KeepingWritesANewNameButNeverTakesAnExistingOne) {
    WriteFile(dir_.File("new.jpg"), Bytes("new"), Keeping());
    EXPECT_EQ(ReadText(dir_.File("new.jpg")), "new");

    WriteText(dir_.File("file.jpg"), "old");
    fs::create_symlink("nowhere.jpg", dir_.File("dangling.jpg"));
    fs::create_symlink("file.jpg", dir_.File("link.jpg"));
    ASSERT_EQ(mkfifo(dir_.File("pipe.jpg").c_str(), 0600), 0);
    for (const char* name : {"new.jpg", "file.jpg", "dangling.jpg", "link.jpg", "pipe.jpg"}) {
        try {
            WriteFile(dir_.File(name), Bytes("x"), Keeping());
            ADD_FAILURE() << name << " was written over";
        } catch (const EFileExists& e) {
            EXPECT_EQ(e.Message(), "Le fichier " + dir_.File(name) + " existe déjà");
        }
    }
    EXPECT_EQ(ReadText(dir_.File("new.jpg")), "new");
    EXPECT_EQ(ReadText(dir_.File("file.jpg")), "old");
    EXPECT_EQ(Names(dir_.Path()),
              (std::vector<std::string>{"dangling.jpg", "file.jpg", "link.jpg", "new.jpg", "pipe.jpg"}));
}

// Another program takes the name while the bytes are being written: the last step notices.
TEST_F(FileWriting, KeepingFailsWhenTheNameIsTakenDuringTheWrite) {
    appearingFile = dir_.File("out.jpg");
    SetBeforeFinalStepForTests(CreateAppearingFile);
    EXPECT_THROW(WriteFile(appearingFile, Bytes("ours"), Keeping()), EFileExists);
    EXPECT_EQ(ReadText(appearingFile), "theirs");
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"out.jpg"});
}

// Both ways of taking a name only if it is free, whichever the file system offers.
TEST_F(FileWriting, MovingWithoutReplacingByRenameOrByLink) {
    for (const MoveMethod method : {MoveMethod::Rename, MoveMethod::Link}) {
        test::TempDir dir;
        WriteText(dir.File("a"), "a");
        WriteText(dir.File("b"), "b");
        const UniqueFd folder(open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY));
        EXPECT_EQ(MoveWithoutReplacing(folder.Get(), "a", "b", method), MoveResult::NameTaken);
        EXPECT_EQ(ReadText(dir.File("b")), "b");
        EXPECT_EQ(MoveWithoutReplacing(folder.Get(), "a", "c", method), MoveResult::Moved);
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"b", "c"}));
        EXPECT_EQ(ReadText(dir.File("c")), "a");
        EXPECT_EQ(MoveWithoutReplacing(folder.Get(), "missing", "d", method), MoveResult::Failed);
    }
}

// The old name cannot be removed after the link (here it went away just then): the new name is
// taken back, so that a move never leaves a file under two names.
std::string vanishingFile;
void RemoveVanishingFile() {
    fs::remove(vanishingFile);
}

TEST_F(FileWriting, ALinkWhoseOldNameStaysIsNoMove) {
    WriteText(dir_.File("a"), "a");
    const UniqueFd folder(open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY));
    EXPECT_EQ(MoveWithoutReplacing(folder.Get(), "a", "b", MoveMethod::None), MoveResult::Unsupported);
    vanishingFile = dir_.File("a");
    SetBetweenLinkAndUnlinkForTests(RemoveVanishingFile);
    const MoveResult result = MoveWithoutReplacing(folder.Get(), "a", "b", MoveMethod::Link);
    const int error = errno;
    SetBetweenLinkAndUnlinkForTests(nullptr);
    EXPECT_EQ(result, MoveResult::Failed);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{});
}

// Whether the photo's final name held anything when the write came to its last step.
std::string watchedFile;
bool watchedFileThere = false;
void LookAtWatchedFile() {
    watchedFileThere = fs::exists(watchedFile);
}

// Where the file system can neither rename without replacing nor link (FAT, exFAT), a new name is
// still given a whole, synced temporary file, once the name is seen free: no name ever holds a
// partial file (a run killed meanwhile leaves only a temporary one, which the next run removes),
// and a name that exists is still never taken.
TEST_F(FileWriting, WithoutRenameOrLinkANewNameTakesAWholeFileOnceSeenFree) {
    SetWithoutLinksForTests(true);
    watchedFile = dir_.File("whole.jpg");
    SetBeforeFinalStepForTests(LookAtWatchedFile);
    WriteFile(watchedFile, Bytes("ours"), Keeping());
    SetBeforeFinalStepForTests(nullptr);
    EXPECT_FALSE(watchedFileThere) << "written under its own name before it was whole";
    EXPECT_EQ(ReadText(watchedFile), "ours");
    fs::remove(watchedFile);
    WriteText(dir_.File("taken.jpg"), "theirs");
    WriteFile(dir_.File("new.jpg"), Bytes("ours"), Keeping());
    EXPECT_THROW(WriteFile(dir_.File("taken.jpg"), Bytes("ours"), Keeping()), EFileExists);
    appearingFile = dir_.File("late.jpg");
    SetBeforeFinalStepForTests(CreateAppearingFile);
    EXPECT_THROW(WriteFile(appearingFile, Bytes("ours"), Keeping()), EFileExists);
    SetWithoutLinksForTests(false);
    EXPECT_EQ(ReadText(dir_.File("new.jpg")), "ours");
    EXPECT_EQ(ReadText(dir_.File("taken.jpg")), "theirs");
    EXPECT_EQ(ReadText(dir_.File("late.jpg")), "theirs");
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"late.jpg", "new.jpg", "taken.jpg"}));
}

// A folder opened before its path was given to another folder (a link put in its place) still
// receives the file: nothing that happens to the path redirects the write.
TEST_F(FileWriting, AnOpenFolderIsWrittenWhateverTookItsPlace) {
    fs::create_directory(dir_.Path() / "walked");
    fs::create_directory(dir_.Path() / "elsewhere");
    const UniqueFd folder(open((dir_.Path() / "walked").c_str(), O_RDONLY | O_DIRECTORY));
    fs::rename(dir_.Path() / "walked", dir_.Path() / "moved");
    fs::create_directory_symlink(dir_.Path() / "elsewhere", dir_.Path() / "walked");
    for (const bool existing : {false, true}) {
        WriteFileAt(folder.Get(), "a_web.jpg", dir_.File("walked/a_web.jpg"), Bytes("new"),
                    existing ? FileWriteOptions{} : Keeping());
    }
    EXPECT_EQ(ReadText(dir_.File("moved/a_web.jpg")), "new");
    EXPECT_EQ(Names(dir_.Path() / "elsewhere"), std::vector<std::string>{});
}

// The framework's texts stay as they are; the file and the system's reason come with them.
TEST_F(FileWriting, FailuresCarryTheFileAndTheSystemsReason) {
    fs::create_directory(dir_.Path() / "folder.jpg");
    struct Case {
        std::string path;
        int error;
    };
    for (const Case& c : {Case{dir_.File(std::string(252, 'n') + ".jpg"), ENAMETOOLONG},
                          Case{dir_.File("missing/a.jpg"), ENOENT}, Case{dir_.File("folder.jpg"), EISDIR}}) {
        for (const FileWriteOptions& options : {FileWriteOptions{}, Keeping()}) {
            try {
                WriteFile(c.path, Bytes("x"), options);
                ADD_FAILURE() << c.path << " was written";
            } catch (const EFCreateError& e) {
                EXPECT_EQ(e.Message(), "Impossible de créer le fichier " + c.path);
                EXPECT_EQ(e.Path(), c.path);
                EXPECT_EQ(e.SystemError(), c.error) << c.path;
            } catch (const EFileExists&) {
                EXPECT_EQ(c.error, EISDIR);
            }
        }
    }
    const std::string path = dir_.File("big.jpg");
    const test::ChildEnd end = test::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFile(path, std::vector<std::uint8_t>(100000, 7));
        } catch (const EWriteError& e) {
            return e.Message() == "Erreur d'écriture dans le flux" && e.Path() == path &&
                           e.SystemError() == EFBIG
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_TRUE(end.Exited && end.Code == 0) << "1: no error, 2: wrong message, file or reason";
}

// Names up to the system's 255 bytes, some cut in the middle of two-byte characters: the
// temporary file's name fits, sits beside the destination and stays valid text.
TEST_F(FileWriting, LongNamesAreWrittenAndTheirTemporaryNameFits) {
    const std::string e = "\xC3\xA9";
    const std::vector<std::string> names = {
        std::string(234, 'a') + "_web.jpg",
        std::string(231, 'b') + "_web.jpg",
        std::string(247, 'c') + "_web.jpg",
        std::string(237, 'd') + e + "_web.jpg",
        [&] {
            std::string many = "x";
            while (many.size() < 247) {
                many += e;
            }
            return many + "_web.jpg";
        }(),
    };
    watchedFolder = dir_.Path().string();
    SetBeforeFinalStepForTests(RecordNames);
    for (const std::string& name : names) {
        for (const bool existing : {false, true}) {
            const std::string path = dir_.File(name);
            if (existing) {
                WriteText(path, "old");
            }
            FileWriteOptions options = existing ? FileWriteOptions{} : Keeping();
            WriteFile(path, Bytes("new"), options);
            EXPECT_EQ(ReadText(path), "new") << name.size();
            const auto temporary = std::find_if(namesAtFinalStep.begin(), namesAtFinalStep.end(),
                                                [](const std::string& n) { return n.ends_with(".tmp"); });
            ASSERT_NE(temporary, namesAtFinalStep.end());
            const std::size_t kept = temporary->size() - 17;
            EXPECT_LE(temporary->size(), 255u);
            EXPECT_EQ(temporary->substr(0, kept), name.substr(0, kept));
            EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80) << "cut inside a character";
            EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{name});
            fs::remove(path);
        }
    }
}

// The link stays a link and its target receives the bytes, wherever it is; a chain is followed
// to its end, a dangling link creates its target, a loop is refused.
TEST_F(FileWriting, ReplacingThroughSymbolicLinksWritesTheirTarget) {
    const fs::path other = dir_.Path() / "other";
    fs::create_directory(other);
    WriteText(dir_.File("real.jpg"), "old");
    WriteText((other / "far.jpg").string(), "old");
    struct Case {
        std::string link;
        fs::path pointsTo;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"near_web.jpg", "real.jpg", dir_.File("real.jpg")},
        {"far_web.jpg", other / "far.jpg", (other / "far.jpg").string()},
        {"chain_web.jpg", "near_web.jpg", dir_.File("real.jpg")},
        {"dangling_web.jpg", "other/created.jpg", (other / "created.jpg").string()},
    };
    for (const Case& c : cases) {
        fs::create_symlink(c.pointsTo, dir_.File(c.link));
    }
    for (const Case& c : cases) {
        WriteFile(dir_.File(c.link), Bytes("new " + c.link));
        EXPECT_TRUE(fs::is_symlink(dir_.File(c.link))) << c.link;
        EXPECT_EQ(fs::read_symlink(dir_.File(c.link)), c.pointsTo);
        EXPECT_EQ(ReadText(c.target), "new " + c.link);
    }
    fs::create_symlink("loop_web.jpg", dir_.File("loop_web.jpg"));
    EXPECT_THROW(WriteFile(dir_.File("loop_web.jpg"), Bytes("x")), EFCreateError);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"created.jpg", "far.jpg"}));
    EXPECT_EQ(Names(dir_.Path()).size(), 7u) << "a temporary file was left";
}

// In a sticky folder open to all, a link that neither the folder's owner nor the writer made
// could send the bytes over any file of the writer's: it is refused, as the system refuses it.
TEST_F(FileWriting, ALinkPlantedByAnotherUserInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    fs::permissions(dir_.Path(), static_cast<fs::perms>(0755));
    const fs::path shared = dir_.Path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    const std::string victim = dir_.File("victim.txt");
    WriteText(victim, "precious");
    fs::permissions(victim, static_cast<fs::perms>(0666));
    struct Case {
        const char* link;
        uid_t owner;
        bool followed;
    };
    for (const Case& c : {Case{"planted_web.jpg", 12345, false}, Case{"owners_web.jpg", 0, true},
                          Case{"writers_web.jpg", test::kOrdinaryUser, true}}) {
        const std::string link = (shared / c.link).string();
        fs::create_symlink(victim, link);
        ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
        const test::ChildEnd end = test::RunInChild(
            [&] {
                try {
                    WriteFile(link, Bytes(c.link));
                } catch (const EFCreateError&) {
                    return 1;
                }
                return 0;
            },
            test::ChildRights::AsOrdinaryUser);
        EXPECT_TRUE(end.Exited);
        EXPECT_EQ(end.Code, c.followed ? 0 : 1) << c.link;
        EXPECT_EQ(ReadText(victim), c.followed ? c.link : "precious") << c.link;
        EXPECT_TRUE(fs::is_symlink(link));
        WriteText(victim, "precious");
    }
}

TEST_F(FileWriting, ReplacingKeepsThePermissionBits) {
    for (const mode_t mode : {0600, 0640, 0604, 0444, 0755}) {
        const std::string path = dir_.File("out.jpg");
        WriteText(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        if (geteuid() != 0 && (mode & S_IWUSR) == 0) {
            EXPECT_THROW(WriteFile(path, Bytes("new")), EFCreateError);
        } else {
            WriteFile(path, Bytes("new"));
            EXPECT_EQ(ReadText(path), "new");
        }
        EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(mode)) << std::oct << mode;
        fs::remove(path);
    }
}

TEST_F(FileWriting, ReplacingKeepsTheOwnerWhereAllowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const std::string path = dir_.File("out.jpg");
    WriteText(path, "old");
    ASSERT_EQ(chown(path.c_str(), 12345, 23456), 0);
    WriteFile(path, Bytes("new"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    EXPECT_EQ(ReadText(path), "new");
}

TEST_F(FileWriting, TheOutputTakesTheModificationTimeGiven) {
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20);
    for (const bool existing : {false, true}) {
        const std::string path = dir_.File("dated.jpg");
        if (existing) {
            WriteText(path, "old");
        }
        FileWriteOptions options = existing ? FileWriteOptions{} : Keeping();
        options.modified = when;
        WriteFile(path, Bytes("new"), options);
        EXPECT_EQ(fs::last_write_time(path), when);
        fs::remove(path);
    }
}

// A folder the writer may not add to (or, sticky, may not replace another user's file in) while
// the destination itself may be written: the destination is written in place. The child runs as
// an ordinary user, since permissions do not bind root.
TEST_F(FileWriting, WhereTheFolderTakesNoNewFileTheDestinationIsWrittenInPlace) {
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    struct Case {
        const char* folder;
        fs::perms mode;
        bool needsRoot;
    };
    for (const Case& c : {Case{"read-only", static_cast<fs::perms>(0555), false},
                          Case{"sticky", static_cast<fs::perms>(01777), true}}) {
        if (c.needsRoot && geteuid() != 0) {
            std::cout << "skipped " << c.folder << ": needs root to own a file that another user writes\n";
            continue;
        }
        const fs::path folder = dir_.Path() / c.folder;
        fs::create_directory(folder);
        const std::string path = (folder / "out.jpg").string();
        WriteText(path, "the former content, longer than either new one");
        fs::permissions(path, static_cast<fs::perms>(0666));
        fs::permissions(folder, c.mode);
        const ino_t inode = Inode(path);

        const test::ChildEnd end = test::RunInChild(
            [&] {
                WriteFile(path, Bytes("a new content, long enough"));
                WriteFile(path, Bytes("short"));
                return 0;
            },
            test::ChildRights::AsOrdinaryUser);
        EXPECT_TRUE(end.Exited && end.Code == 0) << c.folder << ": " << end.Code;
        EXPECT_EQ(ReadText(path), "short") << c.folder;
        EXPECT_EQ(Inode(path), inode);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"out.jpg"});
    }
}

// The same folder: a new file, a destination that may not be written, and a write that fails half
// way in place (a full disk) all fail, and the former bytes are all there.
TEST_F(FileWriting, WhereTheFolderTakesNoNewFileNothingIsLostOnFailure) {
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path folder = dir_.Path() / "read-only";
    fs::create_directory(folder);
    const std::string writable = (folder / "out.jpg").string();
    const std::string locked = (folder / "locked.jpg").string();
    const std::string formerText = "old bytes, more of them than any new one";
    WriteText(writable, formerText);
    WriteText(locked, "old");
    fs::permissions(writable, static_cast<fs::perms>(0666));
    fs::permissions(locked, static_cast<fs::perms>(0444));
    fs::permissions(folder, static_cast<fs::perms>(0555));

    const test::ChildEnd end = test::RunInChild(
        [&] {
            int failures = 0;
            try {
                WriteFile((folder / "new.jpg").string(), Bytes("x"));
            } catch (const EFCreateError&) {
                failures |= 1;
            }
            try {
                WriteFile(locked, Bytes("x"));
            } catch (const EFCreateError&) {
                failures |= 2;
            }
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            try {
                WriteFile(writable, std::vector<std::uint8_t>(100000, 7));
            } catch (const EWriteError&) {
                failures |= 4;
            }
            // The bytes are written and the file cut to them, then setting the time fails (a
            // time no system takes): every former byte comes back.
            FileWriteOptions badTime;
            badTime.modified = FileTime();
            badTime.modified->nanoseconds = 2000000000;
            try {
                WriteFile(writable, Bytes("x"), badTime);
            } catch (const EWriteError& e) {
                failures |= e.SystemError() == EINVAL ? 8 : 0;
            }
            return failures;
        },
        test::ChildRights::AsOrdinaryUser);
    EXPECT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 15) << "bits: 1 new file refused, 2 locked file refused, 4 full disk reported, "
                               "8 failed time reported";
    EXPECT_EQ(ReadText(writable), formerText);
    EXPECT_EQ(ReadText(locked), "old");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"locked.jpg", "out.jpg"}));
}

// A signal in the middle of a write ends the program with 128 + its number, and takes the
// temporary file with it; the former file is intact. A signal ignored at start stays ignored.
TEST_F(FileWriting, SignalsDuringAWriteRemoveTheTemporaryFile) {
    struct Case {
        int signal;
        bool otherThread;
        bool ignoredAtStart;
    };
    for (const Case& c : {Case{SIGINT, false, false}, Case{SIGTERM, false, false}, Case{SIGHUP, false, false},
                          Case{SIGTERM, true, false}, Case{SIGHUP, false, true}}) {
        const std::string path = dir_.File("out_web.jpg");
        WriteText(path, "old");
        signalToRaise = c.signal;
        raiseOnAnotherThread = c.otherThread;
        const test::ChildEnd end = test::RunInChild([&] {
            if (c.ignoredAtStart) {
                std::signal(c.signal, SIG_IGN);
            }
            InstallTemporaryFileCleanup();
            SetBeforeFinalStepForTests(RaiseSignal);
            WriteFile(path, Bytes("new"));
            return 0;
        });
        EXPECT_TRUE(end.Exited) << c.signal << " ended the child by itself";
        EXPECT_EQ(end.Code, c.ignoredAtStart ? 0 : 128 + c.signal);
        EXPECT_EQ(ReadText(path), c.ignoredAtStart ? "new" : "old");
        EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"out_web.jpg"});
    }
}

} // namespace
} // namespace varnelio
