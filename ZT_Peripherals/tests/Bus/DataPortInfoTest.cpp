/*
 * Checks how a port's record is put together from database rows: its bit position and width along
 * the chain of parents, its property columns and extended properties, the device's address, and
 * the steps to run before a read or a write. The tests write rows through the fixture's helpers or
 * plain SQL, load a DataPortInfo by port id and compare its fields. Loading has three outcomes
 * here: 1 for a loaded port, 0 for an unknown one, and an exception for a bit field or parent
 * chain that cannot be used. The bit mask is a separate step that has to follow a successful load,
 * since it depends on the loaded offset and count.
 */
#include "BusBaseFixture.h"

#include "Bus/DataDevInit.h"

#include <Poco/Exception.h>

using namespace ZT::Test;
using ZT::Peripherals::DataPortValue;
using ZT::Peripherals::Bus::DataDevInit;
using ZT::Peripherals::Bus::DataPortInfo;

class PortInfoTest: public BusBaseFixture
{
protected:
    /// A port under the parent (0: a root) with a register of bufferSize octets and the given own
    /// bit offset and count (negative: no such property).
    int port(int idParent, int bufferSize, int bitOffset, int bitCount)
    {
        // Each port gets a property row of its own, so its register size is independent of its
        // parent's.
        const int id = config.port(idDevice, idParent, config.property(bufferSize));
        // 103 holds the bit offset and 104 the bit count. 0 is written as a value of its own; only
        // a negative argument leaves the row out, which is how a test asks for the inherited or
        // default value.
        if (bitOffset >= 0)
            config.portProperty(id, 103, std::to_string(bitOffset));
        if (bitCount >= 0)
            config.portProperty(id, 104, std::to_string(bitCount));
        return id;
    }

    // Returns the result of getFromDB unchanged, so callers can tell a loaded port from an unknown
    // one. Without a loaded port there is no offset or count to build a mask from.
    static int load(DataPortInfo& info, int id)
    {
        const int result = info.getFromDB(static_cast<unsigned int>(id));
        if (result > 0)
            info.setBitMask();
        return result;
    }
};

TEST_F(PortInfoTest, OffsetsAndCountsComeFromThePortAndItsParents)
{
    struct Case
    {
        const char* what;
        int offset;
        int count;
        bool masked;
    };
    // Without properties of its own, a root covers its whole register: offset 0 and 2 * 8 = 16
    // bits.
    const int root = port(0, 2, -1, -1);
    const int byteRoot = port(0, 3, 8, 16);
    // The child starts at 8 + 4 = 12 and takes over the count 16, so it ends at bit 28 of its 32.
    // The grandchild starts at 8 + 4 + 2 = 14, and its own count 3 replaces the inherited one.
    const int child = port(byteRoot, 4, 4, -1);
    const int grandChild = port(child, 4, 2, 3);
    // Offset 8 and count 8 both fall on octet borders, so no mask is made.
    const int wholeOctet = port(root, 2, 8, 8);
    const std::vector<std::pair<int, Case>> cases{
        {root, {"a root of two octets", 0, 16, false}},
        {child, {"a child takes its parent's offset and count", 12, 16, true}},
        {grandChild, {"three levels add each offset once", 14, 3, true}},
        {wholeOctet, {"whole octets need no mask", 8, 8, false}},
    };
    for (const auto& c: cases)
    {
        DataPortInfo info;
        ASSERT_EQ(load(info, c.first), 1) << c.second.what;
        EXPECT_EQ(info.bit_offset, c.second.offset) << c.second.what;
        EXPECT_EQ(info.bit_count, c.second.count) << c.second.what;
        EXPECT_EQ(info.mask != nullptr, c.second.masked) << c.second.what;
        EXPECT_EQ(info.id_dv_port, static_cast<unsigned int>(c.first));
    }
}

TEST_F(PortInfoTest, ABitFieldLargerThanItsRegisterIsRefused)
{
    // The same child as above but with a register of 2 octets: 12 + 16 = 28 bits do not fit into
    // 16.
    const int byteRoot = port(0, 3, 8, 16);
    const int tooSmall = port(byteRoot, 2, 4, -1);
    DataPortInfo info;
    try
    {
        info.getFromDB(static_cast<unsigned int>(tooSmall));
        FAIL() << "loaded";
    }
    catch (const Poco::InvalidArgumentException& exc)
    {
        EXPECT_EQ(exc.code(), 504);
        // The message carries the port id, the summed offset 12 and the inherited count 16, not
        // the port's own offset 4.
        EXPECT_EQ(exc.message(), "@|" + std::to_string(tooSmall) + "|12|16|true");
    }
}

TEST_F(PortInfoTest, AParentLoopIsRefusedInsteadOfRecursingForever)
{
    const int a = port(0, 2, -1, -1);
    const int b = port(a, 2, 1, 1);
    // The loop can only be closed afterwards, because b has to exist before a can name it as
    // parent. Now a leads to b and b back to a.
    db.exec("UPDATE dv_port SET id_dv_port_parent=" + std::to_string(b) + " WHERE id_dv_port=" + std::to_string(a));
    DataPortInfo info;
    EXPECT_THROW(info.getFromDB(static_cast<unsigned int>(b)), Poco::InvalidArgumentException);
}

TEST_F(PortInfoTest, AnUnknownPortIsNotLoaded)
{
    DataPortInfo info;
    EXPECT_EQ(info.getFromDB(777), 0);
}

TEST_F(PortInfoTest, ColumnsAndExtendedPropertiesFillTheRecord)
{
    const int idProperty = config.property(4);
    db.exec("UPDATE dv_property SET property_id=40001, msb_first=1, swap_bytes_in_word=1, timeout_read=250, timeout_write=300, "
            "max_poll_rate=5 WHERE id_dv_property=" + std::to_string(idProperty));
    const int id = config.port(idDevice, 0, idProperty);
    // 101 fills id_remote, 105 id_datatype, 107 scale_offset and 108 scale_scale.
    config.portProperty(id, 101, "17");
    config.portProperty(id, 105, "4");
    config.portProperty(id, 107, "-2.5");
    config.portProperty(id, 108, "0.25");
    const int target = rootPort(1, DataPortValue::VT_UNSIGNED);
    // The link runs from id to target, so only id may report is_link_source.
    config.link(id, 0, target, 0, 1, 0);
    // The address belongs to the device, so both ports on it read the same one: hexadecimal 1A2B
    // is 6699.
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (51, " + std::to_string(idDevice)
            + ", '0000000000001A2B')");

    DataPortInfo info;
    ASSERT_EQ(load(info, id), 1);
    EXPECT_EQ(info.name, "Port " + std::to_string(id));
    EXPECT_EQ(info.property_id, 40001);
    EXPECT_EQ(info.id_remote, 17);
    EXPECT_EQ(info.address, 6699u);
    EXPECT_EQ(info.buffer_size, 4);
    EXPECT_TRUE(info.msb_first);
    EXPECT_TRUE(info.swap_bytes_in_word);
    EXPECT_EQ(info.id_datatype, 4);
    EXPECT_FLOAT_EQ(info.scale_offset, -2.5f);
    EXPECT_FLOAT_EQ(info.scale_scale, 0.25f);
    EXPECT_EQ(info.timeout_read, 250u);
    EXPECT_EQ(info.timeout_write, 300u);
    EXPECT_EQ(info.max_poll_rate, 5);
    EXPECT_TRUE(info.is_link_source);

    DataPortInfo plain;
    ASSERT_EQ(load(plain, target), 1);
    EXPECT_FALSE(plain.is_link_source);
    EXPECT_EQ(plain.address, 6699u) << "the device's address";
    const int bare = port(0, 1, -1, -1);
    DataPortInfo noScale;
    ASSERT_EQ(load(noScale, bare), 1);
    EXPECT_EQ(noScale.scale_scale, 0.0f) << "no scale property reads as 0";
}

TEST_F(PortInfoTest, AddressTexts)
{
    // Sixteen hexadecimal digits are read as such, while the shorter texts are decimal and may
    // contain commas. Text that is not a number as a whole gives 0, and so does one above the
    // 64-bit range.
    const std::vector<std::pair<std::string, std::uint64_t>> cases{
        {"0000000000001A2B", 0x1A2Bu},
        {"FFFFFFFFFFFFFFFF", UINT64_MAX},
        {"1,234", 1234u},
        {"1234", 1234u},
        {"", 0u},
        {"12abc", 0u},
        {"99999999999999999999", 0u},
    };
    for (const auto& c: cases)
        EXPECT_EQ(DataPortInfo::parseAddress(c.first), c.second) << c.first;
}

TEST_F(PortInfoTest, StepsGoToTheListsOfTheirOwningPort)
{
    const int owner = rootPort(2, DataPortValue::VT_UNSIGNED);
    const int target = rootPort(1, DataPortValue::VT_UNSIGNED);
    const int disabledTarget = config.port(idDevice, 0, config.property(1), false);
    const std::string o = std::to_string(owner);
    const std::string t = std::to_string(target);
    // before_rw picks the lists: 1 is before a read, 2 before a write, 3 both and 0 neither.
    // Values 5 and 6 should therefore reach the read list and only 5 the write list. 7 is disabled
    // itself, 8 writes to a disabled port, and 9 belongs to no list.
    db.exec("INSERT INTO dv_dev_init (id_dv_port, init_order, before_rw, rw, id_dv_port_2_write_2, value, timout, sleep_before, sleep_after, enabled) VALUES "
            "(" + o + ", 2, 3, 0, " + t + ", '5', 100, 1, 2, 1),"
            "(" + o + ", 1, 1, 1, " + t + ", '6', 0, 0, 0, 1),"
            "(" + o + ", 3, 2, 0, " + t + ", '7', 0, 0, 0, 0),"
            "(" + o + ", 4, 2, 0, " + std::to_string(disabledTarget) + ", '8', 0, 0, 0, 1),"
            "(" + o + ", 5, 0, 0, " + t + ", '9', 0, 0, 0, 1)");
    DataPortInfo info;
    ASSERT_EQ(load(info, owner), 1);
    // The lists are held by pointer, so both are checked before anything is read through them.
    ASSERT_TRUE(info.initBeforeRead);
    ASSERT_TRUE(info.initBeforeWrite);
    ASSERT_EQ(info.initBeforeRead->size(), 2u);
    EXPECT_EQ((*info.initBeforeRead)[0]->value, "6") << "in the order of before_rw, then init_order";
    EXPECT_EQ((*info.initBeforeRead)[0]->rw, 1u);
    EXPECT_EQ((*info.initBeforeRead)[1]->value, "5");
    ASSERT_EQ(info.initBeforeWrite->size(), 1u) << "disabled steps and steps of disabled targets are left out";
    const DataDevInit& both = *(*info.initBeforeWrite)[0];
    EXPECT_EQ(both.value, "5");
    EXPECT_EQ(both.id_dv_port_2_write_2, static_cast<unsigned int>(target));
    EXPECT_EQ(both.timout, 100u);
    EXPECT_EQ(both.sleep_before, 1u);
    EXPECT_EQ(both.sleep_after, 2u);
    EXPECT_EQ(both.id_datatype, static_cast<unsigned int>(DataPortValue::VT_UNSIGNED));
    // The text '5' has become four octets, ready in the order they are compared here.
    EXPECT_EQ(hex(both.octets), "00000005") << "the value in its type's natural size, most significant first";
    EXPECT_NE((*info.initBeforeRead)[1], (*info.initBeforeWrite)[0]) << "each list owns its copy";
}
