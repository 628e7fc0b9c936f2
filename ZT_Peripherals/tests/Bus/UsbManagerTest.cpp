// Tests of the USB bus manager against a simulated device set behind the libusb seam: how ports
// find and share their devices, what a read delivers, how a failed read resets the library, the
// control-transfer initialisation steps, and that two USB buses never end the library under each
// other's transfers.

#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "Bus/USB/DataDevInitUSB.h"
#include "Bus/USB/DataPortInfoUSB.h"
#include "Bus/USB/TulUSB_Manager.h"
#include "Bus/USB/UsbLibrary.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using ZT::Peripherals::Bus::USB::DataDevInitUSB;
using ZT::Peripherals::Bus::USB::DataPortInfoUSB;
using ZT::Peripherals::Bus::USB::TulDriver;
using ZT::Peripherals::Bus::USB::TulUSB_Manager;
using ZT::Peripherals::Bus::USB::UsbLibrary;
using ZT::Utility::OctetBuffer;

namespace {

/// A set of USB devices as libusb shows them, recording the calls it receives.
class FakeUsb: public UsbLibrary
{
public:
    // The fake passes a Device's own address around as libusb_device* and as
    // libusb_device_handle*, so one object stands for the device and for its open handle.
    struct Device
    {
        std::uint16_t vendor = 0;
        std::uint16_t product = 0;
        std::string serial;
        // The driver's detach, claim and release calls run over this count: with 2, a complete
        // opening ends in "claim 0, claim 1".
        int interfaces = 2;
        // Applies to each interface alike and is not cleared by detachKernelDriver(), so the fake
        // keeps answering that a driver is active.
        bool kernelDriver = false;
        OctetBuffer report;
        int failReads = 0;          ///< This many interrupt transfers fail with LIBUSB_ERROR_IO.
        // Raised by open() and lowered by close(). A handle that a reset forgot to close would
        // leave it above 1 once the device is open again.
        int openHandles = 0;
    };

    // From here on the library calls of the driver arrive at this object, so it has to exist
    // before the first manager does. The previous library is kept for the destructor.
    FakeUsb(): _previous(UsbLibrary::set(this)) {}

    ~FakeUsb() override
    {
        // Must come before the previous library is put back: whatever the driver still closes or
        // ends has to reach this object, which handed out the handles and the context.
        TulDriver::exitUSB();
        UsbLibrary::set(_previous);
    }

    // The returned reference stays valid when more devices are added, because the vector holds
    // pointers and the Device itself does not move. In the default report each byte's value is its
    // offset, which makes a slice easy to check: bytes 2 and 3 read 0203.
    Device& add(std::uint16_t vendor, std::uint16_t product, const std::string& serial)
    {
        devices.emplace_back(new Device);
        devices.back()->vendor = vendor;
        devices.back()->product = product;
        devices.back()->serial = serial;
        devices.back()->report = OctetBuffer("0001020304050607");
        return *devices.back();
    }

    // Returns the calls since the last query as one text and forgets them. Tests also call it just
    // to drop what their set-up recorded. Listing devices, reading descriptors and asking for
    // interfaces or kernel drivers are not recorded and so do not show up in the expected texts.
    std::string calls()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        std::string text;
        for (const std::string& call: _calls)
            text += (text.empty() ? "" : ", ") + call;
        _calls.clear();
        return text;
    }

    int init(libusb_context** ppContext) override
    {
        // The context is a running number cast to a pointer: 1 for the first start, 2 for the
        // next. It is not null and must not be dereferenced.
        record("init");
        *ppContext = reinterpret_cast<libusb_context*>(static_cast<std::uintptr_t>(++_contexts));
        _live = true;
        return 0;
    }

    void exit(libusb_context*) override
    {
        // Ending the library while interruptTransfer() is still running in another thread counts
        // as a violation. This is half of what the two-bus test checks; check() is the other half.
        record("exit");
        if (_inTransfer > 0)
            ++violations;
        _live = false;
    }

    void quiet(libusb_context*) override {}

    ssize_t getDeviceList(libusb_context*, libusb_device*** pppList) override
    {
        check();
        // One entry more than there are devices, for the null pointer that ends a libusb list. The
        // array belongs to the caller until freeDeviceList() deletes it; the devices themselves
        // stay owned by this object.
        auto** ppList = new libusb_device*[devices.size() + 1];
        for (std::size_t i = 0; i < devices.size(); ++i)
            ppList[i] = reinterpret_cast<libusb_device*>(devices[i].get());
        ppList[devices.size()] = nullptr;
        *pppList = ppList;
        return static_cast<ssize_t>(devices.size());
    }

    void freeDeviceList(libusb_device** ppList, int unrefDevices) override
    {
        // The fake keeps no reference counts, so it can only verify that the caller asks for the
        // list's references to be dropped, as libusb requires for devices nobody else holds.
        EXPECT_EQ(unrefDevices, 1);
        delete[] ppList;
    }

    int getDeviceDescriptor(libusb_device* pDevice, libusb_device_descriptor* pDescriptor) override
    {
        const Device& device = *reinterpret_cast<Device*>(pDevice);
        *pDescriptor = libusb_device_descriptor{};
        pDescriptor->idVendor = device.vendor;
        pDescriptor->idProduct = device.product;
        // Any index but 0 would do, since 0 means "no serial number" in a USB descriptor.
        // getStringDescriptorAscii() expects the same 3 back.
        pDescriptor->iSerialNumber = 3;
        return 0;
    }

    int open(libusb_device* pDevice, libusb_device_handle** ppHandle) override
    {
        check();
        Device& device = *reinterpret_cast<Device*>(pDevice);
        record("open " + device.serial);
        ++device.openHandles;
        *ppHandle = reinterpret_cast<libusb_device_handle*>(pDevice);
        return 0;
    }

    void close(libusb_device_handle* pHandle) override
    {
        Device& device = of(pHandle);
        record("close " + device.serial);
        --device.openHandles;
    }

    int getStringDescriptorAscii(libusb_device_handle* pHandle, std::uint8_t index, unsigned char* pData, int length) override
    {
        EXPECT_EQ(index, 3);
        const std::string& serial = of(pHandle).serial;
        // A serial number longer than the caller's buffer is cut to it. No terminating null is
        // written, so the caller has to go by the returned count.
        const int count = std::min(length, static_cast<int>(serial.size()));
        std::copy(serial.begin(), serial.begin() + count, pData);
        return count;
    }

    int getActiveConfigInterfaceCount(libusb_device_handle* pHandle, int& interfaceCount) override
    {
        interfaceCount = of(pHandle).interfaces;
        return 0;
    }

    int kernelDriverActive(libusb_device_handle* pHandle, int) override
    {
        return of(pHandle).kernelDriver ? 1 : 0;
    }

    int detachKernelDriver(libusb_device_handle* pHandle, int interfaceNumber) override
    {
        record("detach " + std::to_string(interfaceNumber));
        static_cast<void>(pHandle);
        return 0;
    }

    int claimInterface(libusb_device_handle*, int interfaceNumber) override
    {
        record("claim " + std::to_string(interfaceNumber));
        return 0;
    }

    int releaseInterface(libusb_device_handle*, int interfaceNumber) override
    {
        record("release " + std::to_string(interfaceNumber));
        return 0;
    }

    // Fails as long as failReads is above 0, and then writes neither the data nor the transferred
    // count. Otherwise it copies as much of the report as fits and returns 0, even when the report
    // is shorter than requested: 3 bytes for a request of 8 give the result 0 with a count of 3,
    // and the caller has to notice the difference.
    int interruptTransfer(libusb_device_handle* pHandle, unsigned char endpoint, unsigned char* pData, int length,
        int* pTransferred, unsigned int timeout) override
    {
        check();
        // Raised before the pause and lowered just before the return, so that an exit() from
        // another thread at any moment in between is seen.
        ++_inTransfer;
        Device& device = of(pHandle);
        record("interrupt " + hex(endpoint) + " " + std::to_string(length) + " " + std::to_string(timeout));
        // Long enough for another bus thread to try to end the library meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(transferMicros));
        int result = 0;
        if (device.failReads > 0)
        {
            --device.failReads;
            result = LIBUSB_ERROR_IO;
        }
        else
        {
            const int count = std::min(length, static_cast<int>(device.report.size()));
            std::copy(device.report.begin(), device.report.begin() + count, pData);
            *pTransferred = count;
        }
        --_inTransfer;
        return result;
    }

    int controlTransfer(libusb_device_handle*, std::uint8_t bmRequestType, std::uint8_t bRequest, std::uint16_t wValue,
        std::uint16_t wIndex, unsigned char* pData, std::uint16_t length, unsigned int timeout) override
    {
        check();
        // The four set-up fields are written in hexadecimal without a prefix, the time-out in
        // decimal: request type 33, request 9, value 512, index 1 and 700 ms give "21 9 200 1",
        // the octets and "700".
        record("control " + hex(bmRequestType) + " " + hex(bRequest) + " " + hex(wValue) + " " + hex(wIndex) + " "
            + OctetBuffer(pData, length).operator std::string() + " " + std::to_string(timeout));
        // A successful libusb control transfer returns its byte count, so the default answer is
        // the full length. A test sets a smaller number for a short transfer or a negative one for
        // an error.
        return controlAnswer == ANSWER_LENGTH ? length : controlAnswer;
    }

    const char* errorName(int code) override
    {
        return code == LIBUSB_ERROR_NOT_FOUND ? "LIBUSB_ERROR_NOT_FOUND" : "OTHER";
    }

    // Held by pointer because the addresses are handed out as libusb devices and handles and have
    // to survive a growing vector.
    std::vector<std::unique_ptr<Device>> devices;
    std::atomic<int> violations{0};
    // Set before the reading threads start; 0 leaves the transfers without a deliberate delay.
    int transferMicros = 0;
    // Lies outside both the byte counts and the libusb error codes, so it cannot be mistaken for
    // an answer that a test wants returned.
    static const int ANSWER_LENGTH = INT_MIN;
    int controlAnswer = ANSWER_LENGTH;    ///< The control transfers' result.

private:
    static Device& of(libusb_device_handle* pHandle) { return *reinterpret_cast<Device*>(pHandle); }

    static std::string hex(unsigned int number)
    {
        std::ostringstream text;
        text << std::hex << number;
        return text.str();
    }

    // Locked because two bus threads may use the library at the same time.
    void record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back(call);
    }

    /// A call on an ended library.
    void check()
    {
        // True before the first init() as well as after an exit(), so a driver that lists, opens
        // or transfers without a started library is caught too.
        if (!_live)
            ++violations;
    }

    UsbLibrary* _previous;
    std::mutex _mutex;
    std::vector<std::string> _calls;
    int _contexts = 0;
    std::atomic<bool> _live{false};
    std::atomic<int> _inTransfer{0};
};

// The order of the members matters. The fake library is installed before the manager is created,
// and members are destroyed in reverse, so the manager ends while the fake is still there to take
// its calls, and the database outlives both.
class UsbManagerTest: public ::testing::Test
{
protected:
    UsbManagerTest()
        : config(db)
        , idBus(config.bus(3))
    {
        // The table holds the ids in decimal: 4660 is 0x1234 and 22136 is 0x5678, the numbers the
        // tests give to the simulated devices.
        db.exec("INSERT INTO dv_vendor (id_dv_vendor, id_vendor, name) VALUES (1, 4660, 'Maker');"
                "INSERT INTO dv_product (id_dv_product, id_dv_vendor, id_product, id_dv_bus_type, name) VALUES (1, 1, 22136, 3, 'Meter')");
    }

    /// A device of the bus with the serial number (extended property 52; none when empty).
    int device(const std::string& serial)
    {
        // Only database rows are made here. A device that can also be opened needs a matching
        // usb.add() with the same serial number.
        const int id = nextDevice++;
        db.exec("INSERT INTO dv_device (id_dv_device, id_dv_product, id_dv_bus, name, template, enabled) VALUES ("
                + std::to_string(id) + ", 1, " + std::to_string(idBus) + ", 'Meter', 0, 1)");
        if (!serial.empty())
            db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_device, value) VALUES (52, " + std::to_string(id) + ", '" + serial + "')");
        return id;
    }

    /// A port of the device on the endpoint, a slice of an 8-byte report.
    DataPortInfoUSB& port(int idDevice, int endpoint, int bitOffset = 0, int bitCount = 64)
    {
        // One number serves as the id of the property, the port, its parent and its port set, so
        // each port gets a property of its own and is its own parent. The endpoint is stored as
        // the property's property_id.
        const int id = nextPort++;
        db.exec("INSERT INTO dv_property (id_dv_property, id_dv_product, property_id, name, buffer_size) VALUES ("
                + std::to_string(id) + ", 1, " + std::to_string(endpoint) + ", 'Report', 8);"
                "INSERT INTO dv_port (id_dv_port, id_dv_device, id_dv_property, id_dv_port_parent, id_dv_port_set, name, enabled) VALUES ("
                + std::to_string(id) + ", " + std::to_string(idDevice) + ", " + std::to_string(id) + ", " + std::to_string(id) + ", "
                + std::to_string(id) + ", 'Report', 1)");
        // Held by pointer so that the reference returned to the test survives later calls that
        // make the vector grow.
        ports.emplace_back(new DataPortInfoUSB);
        DataPortInfoUSB& info = *ports.back();
        info.id_dv_port = static_cast<unsigned int>(id);
        info.property_id = endpoint;
        // The length the driver requests from the endpoint. Together with timeout_read it forms
        // the end of the recorded "interrupt 83 8 250".
        info.buffer_size = 8;
        info.bit_offset = bitOffset;
        info.bit_count = bitCount;
        info.timeout_read = 250;
        return info;
    }

    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config;
    const int idBus;
    FakeUsb usb;
    Poco::NotificationQueue queue;
    std::unique_ptr<TulUSB_Manager> manager{new TulUSB_Manager(static_cast<unsigned int>(idBus), 0, &queue, nullptr)};
    std::vector<std::unique_ptr<DataPortInfoUSB>> ports;
    int nextDevice = 1;
    int nextPort = 1;
};

} // namespace

TEST_F(UsbManagerTest, PortsOfOneDeviceShareOneDriver)
{
    const int meterA = device("A-1");
    const int meterA2 = device(" A-1 ");   // the serial number is trimmed
    const int meterB = device("B-2");
    // Only the id is kept, for the second look-up after the table has grown.
    const unsigned int idFirst = port(meterA, 1).id_dv_port;
    const auto first = manager->getEndpointInfo(idFirst);
    const auto second = manager->getEndpointInfo(port(meterA2, 0x102).id_dv_port);
    const auto third = manager->getEndpointInfo(port(meterB, 1).id_dv_port);
    ASSERT_TRUE(first.pDriver && second.pDriver && third.pDriver);
    EXPECT_EQ(first.pDriver, second.pDriver);
    EXPECT_NE(first.pDriver, third.pDriver);
    EXPECT_EQ(second.endpoint, 2) << "the low byte of property_id";
    EXPECT_EQ(first.pDriver->vendorId, 0x1234);
    EXPECT_EQ(first.pDriver->productId, 0x5678);
    EXPECT_EQ(third.pDriver->serialNumber, "B-2");
    EXPECT_EQ(manager->getEndpointInfo(999).pDriver, nullptr) << "a port without a device";

    // Many more ports make the table grow; the entries already made stay as they were.
    for (int i = 0; i < 100; ++i)
        manager->getEndpointInfo(port(meterB, i).id_dv_port);
    // Compares with the pointer obtained before the 100 additional ports: growing must neither
    // replace the driver nor lose the entry.
    EXPECT_EQ(manager->getEndpointInfo(idFirst).pDriver, first.pDriver);
}

TEST_F(UsbManagerTest, AReadFindsTheDeviceBySerialNumberAndDeliversTheSlice)
{
    usb.add(0x1234, 0x9999, "X");        // another product
    usb.add(0x1234, 0x5678, "OTHER");
    FakeUsb::Device& wanted = usb.add(0x1234, 0x5678, "B-2");
    wanted.kernelDriver = true;
    manager->initBus();
    // Drops the calls of the bus start, so the text expected below begins with the search for the
    // device and has no "init".
    usb.calls();

    const DataPortInfoUSB& info = port(device("B-2"), 0x83, 16, 16);
    OctetBuffer buffer;
    EXPECT_EQ(manager->readRegister(&info, buffer, 0), 0);
    EXPECT_EQ(buffer, OctetBuffer("0203")) << "bytes 2 and 3 of the 8-byte report";
    // "X" is never opened because its descriptor already shows another product. "OTHER" has to be
    // opened, as its serial number can only be read through a handle, and is closed again. On the
    // wanted device the kernel driver is detached from both interfaces before the first one is
    // claimed.
    EXPECT_EQ(usb.calls(), "open OTHER, close OTHER, open B-2, detach 0, detach 1, claim 0, claim 1, interrupt 83 8 250");

    EXPECT_EQ(manager->readRegister(&info, buffer, 0), 0);
    EXPECT_EQ(usb.calls(), "interrupt 83 8 250") << "an open device is read at once";
}

TEST_F(UsbManagerTest, AReportShorterThanThePortsBytesIsAFailedRead)
{
    struct Case
    {
        const char* report;
        int bitOffset;
        int bitCount;
        int result;
        const char* octets;
    };
    // A slice needs the report up to its last bit: offset 16 plus 16 bits is 32 bits, so 4 bytes
    // suffice and 3 fail; offset 16 plus 8 bits needs 3 bytes, so 1 fails. With offset -1 the port
    // takes the whole report and needs all 8 bytes of its buffer_size, so 7 fail.
    const Case cases[] = {
        {"00010203", 16, 16, 0, "0203"},
        {"000102", 16, 16, TulDriver::ERROR_SHORT_TRANSFER, ""},
        {"00", 16, 8, TulDriver::ERROR_SHORT_TRANSFER, ""},
        {"0001020304050607", -1, 0, 0, "0001020304050607"},
        {"00010203040506", -1, 0, TulDriver::ERROR_SHORT_TRANSFER, ""},
    };
    FakeUsb::Device& meter = usb.add(0x1234, 0x5678, "A");
    const int idDevice = device("A");
    for (const Case& c: cases)
    {
        meter.report = OctetBuffer(c.report);
        const DataPortInfoUSB& info = port(idDevice, 1, c.bitOffset, c.bitCount);
        OctetBuffer buffer;
        std::ostringstream console;
        // A failed read prints to std::cout. The old buffer has to be put back before console goes
        // out of scope, or std::cout would keep a pointer to a destroyed buffer.
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const int result = manager->readRegister(&info, buffer, 0);
        std::cout.rdbuf(previous);
        EXPECT_EQ(result, c.result) << c.report << " at " << c.bitOffset;
        if (c.result == 0)
        {
            EXPECT_EQ(buffer, OctetBuffer(c.octets)) << c.report;
        }
    }
    EXPECT_EQ(usb.violations, 0);
}

TEST_F(UsbManagerTest, AnEmptySerialNumberTakesTheFirstMatchingDevice)
{
    usb.add(0x1234, 0x5678, "FIRST");
    usb.add(0x1234, 0x5678, "SECOND");
    const DataPortInfoUSB& info = port(device(""), 1);
    OctetBuffer buffer;
    EXPECT_EQ(manager->readRegister(&info, buffer, 0), 0);
    EXPECT_EQ(buffer, OctetBuffer("0001020304050607"));
    // With nothing between opening and claiming, the first match was kept: it was not closed
    // again, and SECOND was not opened. Only this part is compared, as the library's start is
    // recorded as well.
    EXPECT_NE(usb.calls().find("open FIRST, claim 0"), std::string::npos);
}

TEST_F(UsbManagerTest, AFailedReadReleasesEverythingAndRestartsTheLibrary)
{
    FakeUsb::Device& meter = usb.add(0x1234, 0x5678, "A");
    const DataPortInfoUSB& info = port(device("A"), 1);
    // A bus-initialisation step, which the reset runs again.
    const std::string idPort = std::to_string(info.id_dv_port);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES (105, " + idPort + ", '2');"
            "INSERT INTO dv_dev_init (id_dv_dev_init, id_dv_port, before_rw, rw, id_dv_port_2_write_2, value, timout, enabled) VALUES "
            "(1, " + idPort + ", 0, 0, " + idPort + ", '1', 0, 1);"
            "INSERT INTO dv_dev_init_usb (id_dv_dev_init, id_dv_port, bm_request_type, b_request, w_value, w_index) VALUES (1, "
            + idPort + ", 64, 1, 0, 0)");
    OctetBuffer buffer;
    // Opens the device and claims its interfaces, so that the failing reads below have something
    // to release.
    ASSERT_EQ(manager->readRegister(&info, buffer, 0), 0);
    usb.calls();

    // One failure for each pass of the loop. The second pass shows that a device reopened by a
    // reset can be reset again in the same way.
    meter.failReads = 2;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const int result = manager->readRegister(&info, buffer, 0);
        std::cout.rdbuf(previous);
        // The caller gets the error of the transfer itself, although the reset that followed it
        // succeeded.
        EXPECT_EQ(result, LIBUSB_ERROR_IO);
        EXPECT_EQ(console.str(), "TulDriver::readEndpointValue() value set as error\nresetDrivers()\n");
        // The order is the point: interfaces are released and the handle closed before the library
        // ends, and only after the new start is the device opened, claimed and initialised again.
        // Endpoint 1 appears as 81 because bit 7 marks the direction device to host. The control
        // transfer is the step from the database: request type 64 is 40 in hexadecimal, and the
        // value 1 is sent as four bytes.
        EXPECT_EQ(usb.calls(), "interrupt 81 8 250, release 0, release 1, close A, exit, init, "
            "open A, claim 0, claim 1, control 40 1 0 0 00000001 0") << attempt;
    }
    EXPECT_EQ(manager->readRegister(&info, buffer, 0), 0) << "the next read finds the device again";
    // Opened three times, by the first read and by two resets, and closed twice.
    EXPECT_EQ(meter.openHandles, 1);

    // No such device at all: LIBUSB_ERROR_NOT_FOUND, and the driver tries again next time.
    const DataPortInfoUSB& missing = port(device("GONE"), 1);
    std::ostringstream console;
    std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
    EXPECT_EQ(manager->readRegister(&missing, buffer, 0), LIBUSB_ERROR_NOT_FOUND);
    std::cout.rdbuf(previous);
    // Has an id without any database row, so no driver can be found for it; the port of "GONE"
    // above does have a driver, which finds no device.
    DataPortInfoUSB unknown;
    unknown.id_dv_port = 999999;
    EXPECT_EQ(manager->readRegister(&unknown, buffer, 0), -1) << "a port without a device";
    EXPECT_EQ(usb.violations, 0);
}

TEST_F(UsbManagerTest, InitialisationStepsWithAUsbRowAreControlTransfers)
{
    usb.add(0x1234, 0x5678, "A");
    const DataPortInfoUSB& target = port(device("A"), 1);
    const std::string idTarget = std::to_string(target.id_dv_port);
    // Of the four steps only two may come back: step 3 has before_rw set and step 4 is disabled.
    // Step 2 has the lower init_order and comes first, which makes step 1 the second element.
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES (105, " + idTarget + ", '2');"
            "INSERT INTO dv_dev_init (id_dv_dev_init, id_dv_port, init_order, before_rw, rw, id_dv_port_2_write_2, value, timout, sleep_before, sleep_after, enabled) VALUES "
            "(1, " + idTarget + ", 2, 0, 1, " + idTarget + ", '258', 700, 5, 6, 1),"
            "(2, " + idTarget + ", 1, 0, 1, " + idTarget + ", '7', 0, 0, 0, 1),"
            "(3, " + idTarget + ", 3, 1, 1, " + idTarget + ", '9', 0, 0, 0, 1),"
            "(4, " + idTarget + ", 4, 0, 1, " + idTarget + ", '9', 0, 0, 0, 0);"
            "INSERT INTO dv_dev_init_usb (id_dv_dev_init, id_dv_port, bm_request_type, b_request, w_value, w_index) VALUES (1, "
            + idTarget + ", 33, 9, 512, 1)");

    // The bus's steps, in init_order, with the set-up fields of the port's USB row.
    Poco::Data::Statement statement(*ZT::Utility::Data::pDB);
    // The statement writes each row into this one object, which therefore has to live as long as
    // the statement is executed. The loop takes a copy per row because the next execution
    // overwrites the fields.
    std::unique_ptr<ZT::Peripherals::Bus::DataDevInit> pBound(manager->initGetQuery(statement));
    std::vector<std::unique_ptr<ZT::Peripherals::Bus::DataDevInit>> steps;
    while (!statement.done())
    {
        if (statement.execute() > 0)
        {
            pBound->afterRetrieve();
            steps.emplace_back(pBound->newCopy());
        }
    }
    ASSERT_EQ(steps.size(), 2u);
    // The cast to a reference throws if the manager delivered a step of another type, which fails
    // the test.
    const auto& step = dynamic_cast<const DataDevInitUSB&>(*steps[1]);
    EXPECT_EQ(step.value, "258");
    EXPECT_EQ(step.timout, 700u);
    EXPECT_EQ(step.sleep_before, 5u);
    EXPECT_EQ(step.sleep_after, 6u);
    EXPECT_EQ(step.bm_request_type, 33);
    EXPECT_EQ(step.b_request, 9);
    EXPECT_EQ(step.w_value, 512);
    EXPECT_EQ(step.w_index, 1);

    usb.calls();
    EXPECT_EQ(manager->initExecute(&step), 0);
    // Nothing has started the library in this test before, so the step itself brings "init" and
    // the opening. The octets are taken from the step, so this line checks that they are sent
    // unchanged, not how 258 is encoded.
    EXPECT_EQ(usb.calls(), "init, open A, claim 0, claim 1, control 21 9 200 1 " + std::string(step.octets) + " 700");

    // Fewer bytes than the step holds: a positive answer is not enough for success, the count has
    // to match. A negative answer, as in the next case, is passed on as it is.
    usb.controlAnswer = 1;
    EXPECT_EQ(manager->initExecute(&step), TulDriver::ERROR_SHORT_TRANSFER) << "a short control transfer";
    usb.controlAnswer = LIBUSB_ERROR_PIPE;
    EXPECT_EQ(manager->initExecute(&step), LIBUSB_ERROR_PIPE);

    DataDevInitUSB orphan;
    orphan.bm_request_type = 0x40;
    orphan.id_dv_port_2_write_2 = 999;
    // Caught by hand instead of with EXPECT_THROW because the exception's code is checked too.
    try
    {
        manager->initExecute(&orphan);
        FAIL() << "a control transfer for a port without a device";
    }
    catch (const Poco::BadCastException& error)
    {
        EXPECT_EQ(error.code(), 700);
    }
}

TEST_F(UsbManagerTest, PortsAreNotWritten)
{
    // No simulated device is added: the refusal does not depend on finding one.
    const DataPortInfoUSB& info = port(device("A"), 1);
    EXPECT_THROW(manager->writeRegister(&info, OctetBuffer("01"), 0), Poco::NotImplementedException);
}

TEST_F(UsbManagerTest, TwoBusesNeverEndTheLibraryUnderEachOthersTransfers)
{
    FakeUsb::Device& meterA = usb.add(0x1234, 0x5678, "A");
    FakeUsb::Device& meterB = usb.add(0x1234, 0x5678, "B");
    // Keeps each transfer open long enough for the other bus to run into its reset.
    usb.transferMicros = 200;
    Poco::NotificationQueue otherQueue;
    // A second manager on the same bus id but with a queue of its own. The drivers and the library
    // are shared between the two.
    std::unique_ptr<TulUSB_Manager> other(new TulUSB_Manager(static_cast<unsigned int>(idBus), 0, &otherQueue, nullptr));
    const DataPortInfoUSB& onA = port(device("A"), 1);
    const DataPortInfoUSB& onB = port(device("B"), 2);

    std::ostringstream console;
    // Redirected once for both threads, before they start and until they have ended, because
    // exchanging the stream's buffer while another thread prints would be a data race.
    std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
    std::atomic<int> failures{0};
    auto reader = [&](TulUSB_Manager& bus, const DataPortInfoUSB& info, FakeUsb::Device& meter)
    {
        OctetBuffer buffer;
        for (int i = 0; i < 200; ++i)
        {
            // Every tenth read fails, so that this bus resets the library while the other reads.
            if (i % 10 == 0)
                meter.failReads = 1;
            if (bus.readRegister(&info, buffer, 0) != 0)
                ++failures;
        }
    };
    // std::thread copies its arguments, so the references the lambda takes have to be wrapped.
    std::thread first(reader, std::ref(*manager), std::cref(onA), std::ref(meterA));
    std::thread second(reader, std::ref(*other), std::cref(onB), std::ref(meterB));
    first.join();
    second.join();

    // The first bus ends; the second still reads through the shared drivers.
    manager.reset();
    OctetBuffer buffer;
    EXPECT_EQ(other->readRegister(&onB, buffer, 0), 0);
    other.reset();
    std::cout.rdbuf(previous);

    EXPECT_EQ(usb.violations, 0) << "no call on an ended library, no end under a transfer";
    // Reads 0, 10, 20 and so on up to 190 fail, 20 in each thread. Any more would mean that one
    // bus's reset had spoilt a read of the other.
    EXPECT_EQ(failures, 40);
}

TEST_F(UsbManagerTest, ARefusedWriteFailsItsValueAndTheBusReadsOn)
{
    usb.add(0x1234, 0x5678, "A");
    const DataPortInfoUSB& info = port(device("A"), 1);
    db.exec("INSERT INTO dv_x_property_value (id_dv_x_property, id_dv_port, value) VALUES (105, "
            + std::to_string(info.id_dv_port) + ", '6')");
    // run() occupies its thread until the STOP_RUNNING notification below arrives.
    std::thread bus([&] { manager->run(); });

    ZT::Peripherals::NotificationPortValue::Ptr pWrite(new ZT::Peripherals::NotificationPortValue);
    pWrite->action = ZT::Utility::Notification::WRITE;
    ZT::Peripherals::DataPortValue one;
    one.setValue(static_cast<std::uint32_t>(1), ZT::Peripherals::DataPortValue::VT_UNSIGNED);
    pWrite->ports.push_back(ZT::Peripherals::DataPortValueWithId(info.id_dv_port, one));
    // Queued before the read, so an answer to the read shows that the bus got past the refused
    // write. The test keeps its own reference to look at the result afterwards.
    queue.enqueueNotification(pWrite);

    Poco::NotificationQueue replies;
    ZT::Peripherals::NotificationPortValue::Ptr pRead(new ZT::Peripherals::NotificationPortValue);
    pRead->action = ZT::Utility::Notification::READ;
    // A plain pointer to a local queue: the bus thread has to be joined before this queue goes out
    // of scope.
    pRead->responseQueue = &replies;
    pRead->ports.push_back(ZT::Peripherals::DataPortValueWithId(info.id_dv_port));
    queue.enqueueNotification(pRead);
    // Waits at most 5 seconds and yields null after that, which the assertion on pResult reports.
    // The AutoPtr takes over the reference that the queue hands out.
    Poco::AutoPtr<Poco::Notification> pAnswer(replies.waitDequeueNotification(5000));

    // Goes to the front of the queue, so it is sent only after the wait for the answer; earlier it
    // could overtake the write and the read.
    queue.enqueueUrgentNotification(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
        ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
    // Comes before all checks: the bus thread no longer touches pWrite then, and a failing ASSERT
    // would otherwise leave the function with a joinable thread, which terminates the program.
    bus.join();

    EXPECT_TRUE(pWrite->failed);
    EXPECT_EQ(pWrite->ports[0].getValueType(), ZT::Peripherals::DataPortValue::VT_ERROR);
    auto* pResult = dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pAnswer.get());
    ASSERT_NE(pResult, nullptr) << "the bus still answers after the refused write";
    EXPECT_FALSE(pResult->failed);
    EXPECT_EQ(pResult->ports.at(0).getString(true), "0001020304050607");
}
