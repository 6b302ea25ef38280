/*
 * Exercises the process-wide BACnet address cache held in g_stack.address_cache. It covers static
 * bindings loaded from a text file, dynamic ones learned through AddAddress, and slots reserved by
 * BindRequest. Each test starts and ends with ClearAddressCache because the table is global state
 * shared by every test in the process. The helpers read the table directly, so the checks see
 * flags, time-to-live and slot order, not only what GetAddressByDevice returns. The full-table
 * tests pin down which slot a new device takes, and show that a single binding kept beside the
 * table still holds the latest device when every slot is static.
 */
#include "bacnet/address_cache.h"
#include "bacnet/stack_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/config_fixture.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a six-byte BACnet/IP MAC: IPv4 127.0.0.last_octet, then port 0xBAC0 (47808) in network
// byte order, so tests tell bindings apart by mac[3].
BacAddress Ip(uint8_t last_octet) {
    BacAddress a;
    a.mac_len = 6;
    const uint8_t mac[6] = {127, 0, 0, last_octet, 0xBA, 0xC0};
    for (int i = 0; i < 6; ++i) a.mac[i] = mac[i];
    return a;
}

// Scans the table's slots only, not the binding kept beside it, and returns nullptr when no in-use
// slot holds `device`; callers that dereference the result rely on the device being stored in the
// table.
const AddressCacheEntry* Entry(uint32_t device) {
    for (const AddressCacheEntry& e : g_stack.address_cache.entries) {
        if ((e.flags & kCacheInUse) != 0 && e.device_id == device) return &e;
    }
    return nullptr;
}

int EntriesInUse() {
    int n = 0;
    for (const AddressCacheEntry& e : g_stack.address_cache.entries) n += (e.flags & kCacheInUse) != 0;
    return n;
}

// Clearing in both SetUp and TearDown keeps one test's bindings from reaching another through the
// global table.
class AddressCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAddressCache(); }
    void TearDown() override { ClearAddressCache(); }
    // Loads by explicit path from the test's own temp folder, so the working directory plays no
    // part.
    void Load(const std::string& text) {
        test::WriteFile(dir_.File("address_cache"), text);
        LoadAddressCacheFile(dir_.File("address_cache").c_str());
    }
    test::TempDir dir_;
};

TEST_F(AddressCacheTest, FileLinesGiveStaticBindings) {
    struct Case {
        const char* line;
        uint32_t device;
        Bytes mac;
        uint16_t net;
        Bytes remote;
        uint32_t max_apdu;
    };
    const Case cases[] = {
        {"1234 192.168.1.20 0 0 1476", 1234, {192, 168, 1, 20, 0xBA, 0xC0}, 0, {}, 1476},
        {"1235 10.0.0.1:47809 0 0 480", 1235, {10, 0, 0, 1, 0xBA, 0xC1}, 0, {}, 480},
        {"1236 c0:a8:01:15:ba:c1 0 7f 1024", 1236, {0xC0, 0xA8, 0x01, 0x15, 0xBA, 0xC1}, 0, {}, 1024},
        {"1237 7f 5 0a 50", 1237, {0x7F}, 5, {0x0A}, 50},
        {"1238\t192.168.1.30  7 10:20:30:40:50:60 206\r", 1238, {192, 168, 1, 30, 0xBA, 0xC0}, 7,
         {0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, 206},
        {"1239 192.168.1.31 65535 1.2.3.4:5 128", 1239, {192, 168, 1, 31, 0xBA, 0xC0}, 65535, {1, 2, 3, 4, 0, 5}, 128},
    };
    std::string text;
    for (const Case& c : cases) text += std::string(c.line) + "\n";
    Load(text);
    EXPECT_EQ(EntriesInUse(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uint32_t max_apdu = 0;
        BacAddress a;
        ASSERT_TRUE(GetAddressByDevice(c.device, &max_apdu, &a));
        EXPECT_EQ(max_apdu, c.max_apdu);
        EXPECT_EQ(Bytes(a.mac, a.mac + a.mac_len), c.mac);
        EXPECT_EQ(a.net, c.net);
        EXPECT_EQ(Bytes(a.adr, a.adr + a.len), c.remote);
        const AddressCacheEntry* e = Entry(c.device);
        // Every file binding is static and never expires.
        EXPECT_EQ(e->flags, kCacheInUse | kCacheStatic);
        EXPECT_EQ(e->time_to_live, kTtlForever);
    }
}

// Only device 8 survives: the ';' line and the blank line are skipped, and a line with a missing
// or out-of-range field is dropped whole rather than loaded in part.
TEST_F(AddressCacheTest, CommentsShortLinesAndBadAddressesAreSkipped) {
    Load(
        "; 1 192.168.1.1 0 0 1476\n"
        "\n"
        "2 192.168.1.2 0 0\n"              // four fields
        "3 zz 0 0 1476\n"                  // MAC text that is no address
        "4 300.1.1.1 0 0 1476\n"           // octet out of range
        "5 1FF 0 0 1476\n"                 // single hex field above 255
        "6 192.168.1.6 5 zz 1476\n"        // remote address that is no address
        "7 192.168.1.7 70000 1 1476\n"     // network number beyond 16 bits
        "8 192.168.1.8 0 0 1476\n");
    EXPECT_EQ(EntriesInUse(), 1);
    EXPECT_TRUE(GetAddressByDevice(8, nullptr, nullptr));
}

TEST_F(AddressCacheTest, TheTailOfAnOverlongLineIsNotReadAsALine) {
    // The first record takes 21 characters, and the 280 spaces carry the line past what the loader
    // reads at once. The rest up to the newline, device 21 included, is discarded rather than
    // parsed as a line of its own, while the next real line still loads.
    std::string line = "20 10.0.0.20 0 0 1476" + std::string(280, ' ') + "21 10.0.0.21 0 0 1476\n";
    Load(line + "22 10.0.0.22 0 0 1476\n");
    EXPECT_TRUE(GetAddressByDevice(20, nullptr, nullptr));
    EXPECT_FALSE(GetAddressByDevice(21, nullptr, nullptr));
    EXPECT_TRUE(GetAddressByDevice(22, nullptr, nullptr));
}

TEST_F(AddressCacheTest, DefaultFileIsReadFromTheWorkingDirectoryAndMayBeMissing) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // Without an argument the loader opens address_cache in the current directory; a missing file
    // is no error and leaves the table empty.
    LoadAddressCacheFile();  // no file yet
    EXPECT_EQ(EntriesInUse(), 0);
    test::WriteFile("address_cache", "1234 192.168.1.20 0 0 1476\n");
    LoadAddressCacheFile();
    // The working directory is process-wide, so it is restored before the final check; the
    // bindings stay because they live in memory.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(GetAddressByDevice(1234, nullptr, nullptr));
}

TEST_F(AddressCacheTest, UpdatesFollowTheKindOfEntry) {
    Load("100 192.168.1.20 0 0 1476\n");
    AddAddress(100, 480, Ip(5));  // an I-Am for the static device
    const AddressCacheEntry* e = Entry(100);
    // An update to a static entry takes the new address and max APDU but stays static and keeps
    // kTtlForever.
    EXPECT_EQ(e->flags & kCacheStatic, kCacheStatic);
    EXPECT_EQ(e->time_to_live, kTtlForever);
    EXPECT_EQ(e->address.mac[3], 5);
    EXPECT_EQ(e->max_apdu, 480u);

    // A dynamic device starts at an hour and is raised to a day, with its new address, when it is
    // heard again.
    AddAddress(200, 1476, Ip(6));
    EXPECT_EQ(Entry(200)->flags, kCacheInUse);
    EXPECT_EQ(Entry(200)->time_to_live, kTtlHour);
    AddAddress(200, 1476, Ip(7));
    EXPECT_EQ(Entry(200)->time_to_live, kTtlDay);
    EXPECT_EQ(Entry(200)->address.mac[3], 7);

    AddAddress(300, 1476, Ip(8));
    // Slots fill in order after a clear, so index 2 holds device 300. With kCacheShortTtl set, a
    // repeat stays at an hour, and no update adds a second entry for a known device.
    g_stack.address_cache.entries[2].flags |= kCacheShortTtl;
    AddAddress(300, 1476, Ip(8));
    EXPECT_EQ(Entry(300)->time_to_live, kTtlHour);
    EXPECT_EQ(EntriesInUse(), 3);
}

TEST_F(AddressCacheTest, BindRequestReservesOneEntryUntilTheIAmArrives) {
    uint32_t max_apdu = 0;
    BacAddress a;
    // An unknown device returns false and reserves one slot marked kCacheBindRequest; asking again
    // reuses that slot, and the reservation yields no address.
    EXPECT_FALSE(BindRequest(500, &max_apdu, &a));
    EXPECT_FALSE(BindRequest(500, &max_apdu, &a));
    EXPECT_EQ(EntriesInUse(), 1);
    EXPECT_EQ(Entry(500)->flags, kCacheInUse | kCacheBindRequest);
    EXPECT_FALSE(GetAddressByDevice(500, nullptr, nullptr));

    // The I-Am clears the reservation flag and starts the entry at a day, not the hour a fresh
    // device gets.
    AddAddress(500, 1024, Ip(9));
    EXPECT_EQ(Entry(500)->flags, kCacheInUse);
    EXPECT_EQ(Entry(500)->time_to_live, kTtlDay);
    EXPECT_TRUE(BindRequest(500, &max_apdu, &a));
    EXPECT_EQ(max_apdu, 1024u);
    EXPECT_EQ(a.mac[3], 9);

    // A successful BindRequest, even with null outputs, clears kCacheShortTtl and renews the entry
    // to a day.
    g_stack.address_cache.entries[0].flags |= kCacheShortTtl;
    g_stack.address_cache.entries[0].time_to_live = kTtlHour;
    EXPECT_TRUE(BindRequest(500, nullptr, nullptr));
    EXPECT_EQ(Entry(500)->flags, kCacheInUse);
    EXPECT_EQ(Entry(500)->time_to_live, kTtlDay);
}

class FullAddressCache : public AddressCacheTest {
protected:
    // 255 dynamic entries, devices 1-255; all but `keep_short` are refreshed
    // to a day, so those keep the smallest time-to-live.
    void Fill(std::initializer_list<uint32_t> keep_short) {
        // The first pass fills all kAddressCacheSize slots at an hour in device order, so device d
        // sits at index d-1.
        for (uint32_t d = 1; d <= kAddressCacheSize; ++d) AddAddress(d, 1476, Ip(1));
        for (uint32_t d = 1; d <= kAddressCacheSize; ++d) {
            if (std::find(keep_short.begin(), keep_short.end(), d) == keep_short.end()) {
                AddAddress(d, 1476, Ip(1));
            }
        }
    }
};

TEST_F(FullAddressCache, NewDeviceReplacesTheSmallestTimeToLiveLaterOnATie) {
    Fill({100, 200});
    // Devices 100 and 200 tie at an hour, and the later slot, index 199, is taken; the newcomer
    // itself starts at an hour.
    AddAddress(1000, 1476, Ip(2));
    EXPECT_EQ(g_stack.address_cache.entries[199].device_id, 1000u);
    EXPECT_EQ(g_stack.address_cache.entries[199].flags, kCacheInUse);
    EXPECT_EQ(g_stack.address_cache.entries[199].time_to_live, kTtlHour);
    EXPECT_FALSE(GetAddressByDevice(200, nullptr, nullptr));
    EXPECT_TRUE(GetAddressByDevice(100, nullptr, nullptr));

    // Device 1000 now has the hour too, and stands later than device 100.
    AddAddress(1001, 1476, Ip(3));
    EXPECT_EQ(g_stack.address_cache.entries[199].device_id, 1001u);
    EXPECT_TRUE(GetAddressByDevice(100, nullptr, nullptr));
    EXPECT_EQ(EntriesInUse(), 255);
}

TEST_F(FullAddressCache, BindRequestsAreReplacedOnlyWhenNothingElseQualifies) {
    for (uint32_t d = 1; d <= kAddressCacheSize; ++d) {
        AddAddress(d, 1476, Ip(1));
        g_stack.address_cache.entries[d - 1].flags |= kCacheStatic;
    }
    // Every slot is static except the bind requests at 10 and 20 and one dynamic day entry at 30.
    g_stack.address_cache.entries[10].flags = kCacheInUse | kCacheBindRequest;
    g_stack.address_cache.entries[20].flags = kCacheInUse | kCacheBindRequest;
    g_stack.address_cache.entries[30].flags = kCacheInUse;
    g_stack.address_cache.entries[30].time_to_live = kTtlDay;

    EXPECT_FALSE(BindRequest(2000, nullptr, nullptr));
    // The one dynamic slot is taken before either bind request, and it now holds a reservation
    // itself.
    EXPECT_EQ(g_stack.address_cache.entries[30].device_id, 2000u);
    EXPECT_EQ(g_stack.address_cache.entries[30].flags, kCacheInUse | kCacheBindRequest);

    // Now only bind requests are left to replace: the later of the tie goes.
    AddAddress(2001, 1476, Ip(2));
    // Slot 30 is the latest of the three reservations, and the new device lands there as a plain
    // in-use entry without the reservation flag.
    EXPECT_EQ(g_stack.address_cache.entries[30].device_id, 2001u);
    EXPECT_EQ(g_stack.address_cache.entries[30].flags, kCacheInUse);
}

TEST_F(FullAddressCache, AllStaticLeavesNoRoom) {
    std::string text;
    for (uint32_t d = 1; d <= kAddressCacheSize; ++d) text += std::to_string(d) + " 10.0.0.1 0 0 1476\n";
    // The 256th line finds no free slot and is not stored, not even beside the table.
    Load(text + "9999 10.0.0.2 0 0 1476\n");
    EXPECT_FALSE(GetAddressByDevice(9999, nullptr, nullptr));
    AddAddress(1000, 1476, Ip(2));
    EXPECT_FALSE(BindRequest(1001, nullptr, nullptr));
    // Neither the I-Am nor the bind request takes a slot in the table.
    EXPECT_EQ(Entry(1000), nullptr);
    EXPECT_EQ(Entry(1001), nullptr);
    EXPECT_EQ(EntriesInUse(), 255);
}

TEST_F(FullAddressCache, AllStaticStillBindsTheDeviceOfTheCommandBesideTheTable) {
    std::string text;
    for (uint32_t d = 1; d <= kAddressCacheSize; ++d) text += std::to_string(d) + " 10.0.0.1 0 0 1476\n";
    Load(text);
    // A device named by address, or answering a Who-Is, is bound all the same:
    // the latest one beside the table.
    AddAddress(1000, 1476, Ip(2));
    BacAddress a;
    uint32_t max_apdu = 0;
    ASSERT_TRUE(GetAddressByDevice(1000, &max_apdu, &a));
    EXPECT_EQ(a.mac[3], 2);
    EXPECT_TRUE(BindRequest(1000, nullptr, nullptr));
    // The binding beside the table holds one device, so 1001 displaces 1000.
    AddAddress(1001, 480, Ip(3));
    EXPECT_TRUE(GetAddressByDevice(1001, &max_apdu, nullptr));
    EXPECT_EQ(max_apdu, 480u);
    EXPECT_FALSE(GetAddressByDevice(1000, nullptr, nullptr));
    // The static entries stay as the file gave them.
    EXPECT_EQ(EntriesInUse(), 255);
    EXPECT_TRUE(GetAddressByDevice(255, nullptr, nullptr));
    // Clearing also drops the binding beside the table.
    ClearAddressCache();
    EXPECT_FALSE(GetAddressByDevice(1001, nullptr, nullptr));
}

}  // namespace
}  // namespace tw::bacnet
