/*
 * Checks isOnRemovableMedium against a small sysfs tree built in a temporary directory.
 * writeFakeSysfs asks stat for the real device number of that directory and files a made-up disk
 * under it, so the lookup ends at the fake removable flag whatever the machine's own disks are.
 */
#include "ui/desktop/RemovableMedium.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;
using quarvel::ui::isOnRemovableMedium;

namespace {

// A sysfs tree under root in which the device holding deviceOf is partition
// 1 of disk "sdz" (or the whole disk when asPartition is false), with the
// disk's removable flag set to flag.
void writeFakeSysfs(const fs::path& root, const fs::path& deviceOf, bool asPartition, char flag)
{
    struct stat info
    {
    };
    QCOMPARE(::stat(deviceOf.c_str(), &info), 0);
    const fs::path disk = root / "devices/virtual/block/sdz";
    const fs::path node = asPartition ? disk / "sdz1" : disk;
    fs::create_directories(node);
    // The unnamed stream closes at the end of the statement, so the flag is in the file before
    // anything reads it.
    std::ofstream(disk / "removable") << flag << '\n';
    if (asPartition)
        std::ofstream(node / "partition") << "1\n";
    fs::create_directories(root / "dev/block");
    // The link is named after the device number, in the form 8:17, and leads to the partition's
    // directory; the removable flag then lies one level up, in the disk's.
    fs::create_directory_symlink(
        node, root / "dev/block" /
                  (std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev))));
}

} // namespace

class RemovableMediumTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flagOfTheDiskDecides_data()
    {
        QTest::addColumn<bool>("asPartition");
        QTest::addColumn<char>("flag");
        QTest::addColumn<bool>("removable");
        QTest::newRow("partition of a removable disk") << true << '1' << true;
        QTest::newRow("partition of a fixed disk") << true << '0' << false;
        QTest::newRow("removable whole disk") << false << '1' << true;
        QTest::newRow("fixed whole disk") << false << '0' << false;
    }

    void flagOfTheDiskDecides()
    {
        QFETCH(bool, asPartition);
        QFETCH(char, flag);
        QFETCH(bool, removable);
        QTemporaryDir work;
        const fs::path root = fs::path(work.path().toStdString()) / "sys";
        const std::string stick = work.path().toStdString();
        writeFakeSysfs(root, stick, asPartition, flag);
        QCOMPARE(isOnRemovableMedium(stick, root), removable);
        // A working directory not made yet lies on its parent's medium.
        QCOMPARE(isOnRemovableMedium(stick + "/new/slice", root), removable);
    }

    void unknownDevicesAreNotRemovable()
    {
        QTemporaryDir work;
        const std::string emptyRoot = work.path().toStdString();
        // This root has no dev/block tree, so the device cannot be looked up and the answer is no.
        QVERIFY(!isOnRemovableMedium(emptyRoot, emptyRoot));
        // No root is given here, so the default one applies; /proc is not backed by a block
        // device.
        QVERIFY(!isOnRemovableMedium("/proc"));
        QVERIFY(!isOnRemovableMedium("/proc/no/such/dir"));
    }
};

QTEST_GUILESS_MAIN(RemovableMediumTest)
#include "RemovableMediumTest.moc"
