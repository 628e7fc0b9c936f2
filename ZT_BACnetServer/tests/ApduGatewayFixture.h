// The fixture of the APDU gateway's tests: the controller's device with a gateway on a power-line master bus in a
// real database, a remote device behind it, the real peripheral manager with a fake master, and the encoders
// of the APDUs the master answers with.
#pragma once

#include "FakeMaster.h"

#include "Gateway/KemApduGateway.h"
#include "Gateway/KemApduGatewayPoller.h"
#include "Gateway/KemApduMirror.h"
#include "Gateway/NotificationApduGwResponseCOV.h"
#include "Gateway/NotificationApduGwResponseFail.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"

#include "PeripheralConfig.h"
#include "TestSupport.h"

#include "ZT_Peripherals/DataApduGwTimeSync.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/strings.h>
#include <bacnet-stack/writeprop.h>

#include <Poco/Data/Statement.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace ZT::BACnet::Server::Gateway;
using ZT::BACnet::DataError;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::DataPassthroughPort;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Test::FakeMaster;
using ZT::Test::MasterReply;
using ZT::Utility::OctetBuffer;

namespace {

// The longest default wait for a result. A passing test goes on as soon as its condition holds, so
// only a failing one takes the full time.
const long WAIT_MS = 10000;
// The instance of the remote device. The object rows, the request's reference and the master's
// route all use it and have to agree.
const unsigned int REMOTE = 5001;

// The stack's encoders return a length as int. Zero or a negative value becomes an empty buffer
// here, since the cast would turn a negative one into a huge size.
inline OctetBuffer octets(const std::uint8_t* data, int length)
{
    return length > 0 ? OctetBuffer(data, static_cast<unsigned int>(length)) : OctetBuffer();
}

// A real takes five octets, one tag and four of the value: 21.5 becomes 44 41 AC 00 00.
inline OctetBuffer realValue(float value)
{
    std::uint8_t buffer[16];
    return octets(buffer, encode_application_real(buffer, value));
}

/// The ReadProperty request the gateway sends for the property (invoke id 0: the table masks it).
inline OctetBuffer readRequest(BACNET_OBJECT_TYPE type, unsigned int instance, BACNET_PROPERTY_ID property)
{
    OctetBuffer apdu;
    const BACnetDeviceObjectPropertyReference reference(ObjectIdentifier::createObjectIdentifier(type, instance), property, BACNET_ARRAY_ALL,
        ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, REMOTE));
    ZT::BACnet::Service::ObjectAccess::ReadProperty(reference).encode(0, apdu, 0);
    return apdu;
}

// The acknowledgement carries invoke id 0 in octet 1. A test that answers a real request copies
// the id there from octet 2 of the request.
inline OctetBuffer readAck(BACNET_OBJECT_TYPE type, unsigned int instance, BACNET_PROPERTY_ID property, const OctetBuffer& value)
{
    BACnet_Read_Property_Data data{};
    data.object_type = type;
    data.object_instance = instance;
    data.object_property = property;
    data.array_index = BACNET_ARRAY_ALL;
    // The encoder's structure wants a pointer to modifiable data while value is const, so it
    // points into a copy, which has to live until the encoding below is done.
    OctetBuffer copy(value);
    data.application_data = copy.begin();
    data.application_data_len = static_cast<int>(copy.size());
    std::uint8_t apdu[MAX_APDU];
    return octets(apdu, rp_ack_encode_apdu(apdu, 0, &data));
}

// For service 12, class 2 and code 32 this gives seven octets: 50 00 0C 91 02 91 20.
inline OctetBuffer errorPdu(std::uint8_t service, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
    std::uint8_t apdu[32];
    return octets(apdu, bacerror_encode_apdu(apdu, 0, service, errorClass, errorCode));
}

// Three octets: the PDU type, invoke id 0 and the service acknowledged, such as 20 00 0F for
// service 15.
inline OctetBuffer simpleAck(std::uint8_t service)
{
    std::uint8_t apdu[8];
    return octets(apdu, encode_simple_ack(apdu, 0, service));
}

/// The controller's device 1 (instance 4711) with a gateway on a power-line master bus (network 2001), and the
/// remote device 5001 behind it, mirrored as bn_ rows, whatever master serves the bus.
class ApduGatewayRows: public ::testing::Test
{
protected:
    /// The bn_ rows of the controller, the gateway on masterBus and the remote device.
    void addGatewayRows()
    {
        // masterBus has to be set before this runs, since its value goes into the gateway row. The
        // order of the rows matters as well: the gateway names device 1, and device 2 names the
        // gateway.
        db.exec("INSERT INTO bn_device (id_bn_device, id_dv_controller, enabled) VALUES (1, 1, 1);"
                "INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES (1, 1, 'PLC', 2001, "
                + std::to_string(masterBus) + ", 1);"
                "INSERT INTO bn_device (id_bn_device, id_bn_gw, enabled) VALUES (2, 1, 1);");
        // The first argument is the row id of the device, not its BACnet instance: row 1 has
        // instance 4711 and row 2 has REMOTE.
        object(1, OBJECT_DEVICE, 4711, "Controller");
        remoteDevice = object(2, OBJECT_DEVICE, REMOTE, "Remote");
        // The timeout is static and outlives a test, so it is set here and again in TearDown. At
        // 60000 ms it is longer than the default wait, so a test that wants to see a timeout has
        // to lower it.
        KemApduGatewayPoller::requestTimeoutMs = 60000;
    }

    void TearDown() override
    {
        // Stops in the reverse order of start(), the gateway before the peripheral manager. The
        // gateway holds a pointer to the responses queue of this fixture, so it must be gone
        // before the members are destroyed.
        KemApduGateway::stop();
        KemApduGateway::destroy();
        TulPeripheralManager::stop();
        TulPeripheralManager::destroy();
        KemApduGatewayPoller::requestTimeoutMs = 60000;
    }

    int queryInt(const std::string& sql)
    {
        int value = -1;
        Poco::Data::Statement select(static_cast<Poco::Data::Session&>(db.session()));
        // The keyword now runs the statement at once, so value is filled before the return.
        select << sql, Poco::Data::Keywords::into(value), Poco::Data::Keywords::now;
        return value;
    }

    int object(int device, BACNET_OBJECT_TYPE type, unsigned int instance, const std::string& name)
    {
        db.exec("INSERT INTO bn_device_object (id_bn_device, id_bn_object_type, instance_nr, enabled) VALUES (" + std::to_string(device) + ","
                + std::to_string(type) + "," + std::to_string(instance) + ",1)");
        // The highest id is that of the row just inserted, provided ids ascend and nothing else
        // inserts in between.
        const int id = queryInt("SELECT max(id_bn_device_object) FROM bn_device_object");
        // Every object gets its name as a property row that is not polled. The quotes are added
        // here because property() takes the value as SQL text.
        property(id, type, PROP_OBJECT_NAME, "'" + name + "'", -1);
        return id;
    }

    /// A property row; a negative poll rate is stored as NULL (not polled).
    int property(int idObject, BACNET_OBJECT_TYPE type, BACNET_PROPERTY_ID property, const std::string& value, int pollRateSec)
    {
        // The value goes in as SQL, so a string brings its own quotes and NULL stands bare. The
        // pair of type and property must exist in bn_properties_in_object: otherwise the select
        // yields no row, nothing is inserted, and the id returned belongs to an earlier row. Poll
        // rate 0 is stored as 0; only a negative one becomes NULL.
        db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, value, poll_rate_sec) "
                "SELECT " + std::to_string(idObject) + ", id_bn_properties_in_object, -1, " + value + ", "
                + (pollRateSec < 0 ? std::string("NULL") : std::to_string(pollRateSec)) + " FROM bn_properties_in_object "
                "WHERE id_bn_object_type=" + std::to_string(type) + " AND id_bn_property_type=" + std::to_string(property));
        return queryInt("SELECT max(id_bn_device_object_property) FROM bn_device_object_property");
    }

    /// A polled analog input of the remote device; returns its present value's row.
    int polledInput(unsigned int instance, int pollRateSec)
    {
        // Device row 2 is the remote device. The value starts as NULL, so whatever appears later
        // came from polling.
        const int id = object(2, OBJECT_ANALOG_INPUT, instance, "Input " + std::to_string(instance));
        return property(id, OBJECT_ANALOG_INPUT, PROP_PRESENT_VALUE, "NULL", pollRateSec);
    }

    void start()
    {
        // The peripheral manager comes first, so it is already running when the gateway starts to
        // send its requests.
        TulPeripheralManager::start(config.controllerId());
        KemApduGateway::start(1, &responses);
    }

    /// Takes results until the condition holds or the time is up.
    bool waitUntil(const std::function<bool()>& done, long ms = WAIT_MS)
    {
        Poco::Clock start;
        // The condition is tested before each wait, so one that already holds returns at once and
        // leaves the queue untouched.
        while (!done())
        {
            // Poco::Clock counts in microseconds: 10000 ms become 10000000.
            if (start.isElapsed(ms * 1000))
                return false;
            // Waiting at most 50 ms at a time brings the loop back to the condition and the
            // deadline even when nothing arrives. The pointer is null then, and both casts below
            // yield null.
            Poco::AutoPtr<Poco::Notification> pNf(responses.waitDequeueNotification(50));
            // The vectors' pointers are built with true, which adds a reference of their own;
            // without it the notification would be released twice. Notifications of other kinds
            // are dropped.
            if (auto* pCov = dynamic_cast<NotificationApduGwResponseCOV*>(pNf.get()))
                values.push_back(Poco::AutoPtr<NotificationApduGwResponseCOV>(pCov, true));
            else if (auto* pFail = dynamic_cast<NotificationApduGwResponseFail*>(pNf.get()))
                failures.push_back(Poco::AutoPtr<NotificationApduGwResponseFail>(pFail, true));
        }
        return true;
    }

    // Keeps the order of arrival, so front() is the first value reported for the property row that
    // property() or polledInput() returned.
    std::vector<Poco::AutoPtr<NotificationApduGwResponseCOV>> valuesOf(int id) const
    {
        std::vector<Poco::AutoPtr<NotificationApduGwResponseCOV>> of;
        for (const auto& value: values)
            if (value->id == id)
                of.push_back(value);
        return of;
    }

    // Looks only at what waitUntil() has already taken from the queue; a failure still waiting
    // there is not seen.
    std::vector<Poco::AutoPtr<NotificationApduGwResponseFail>> failuresOf(int id) const
    {
        std::vector<Poco::AutoPtr<NotificationApduGwResponseFail>> of;
        for (const auto& failure: failures)
            if (failure->id == id)
                of.push_back(failure);
        return of;
    }

    /// The cached value through the facade, with a buffer of the given size.
    int readCache(int id, std::size_t bufferSize, OctetBuffer& value, BACNET_RELIABILITY& reliability, BACnet_Read_Property_Data& rp)
    {
        // The buffer ends with this function while rp keeps a pointer into it. After the call use
        // value for the data and rp only for its other fields.
        std::vector<std::uint8_t> buffer(bufferSize);
        rp = BACnet_Read_Property_Data{};
        rp.application_data = buffer.data();
        rp.application_data_len = static_cast<int>(buffer.size());
        ZT::BACnet::Server::KemObject::DataPropertyValueInfo info;
        info.idBnDeviceObjectProperty = id;
        const int length = KemApduGateway::readProperty(info, rp, reliability);
        // Copies the octets out while the buffer still exists; an error length leaves value empty.
        value = octets(buffer.data(), length);
        return length;
    }

    // Has to be declared before config, which is constructed from it and destroyed before it.
    ZT::Test::TestDatabase db;
    ZT::Test::PeripheralConfig config{db};
    // Filled in by SetUp() of the derived fixture, before it calls addGatewayRows().
    int masterBus = 0;
    int passthroughPort = 0;
    int remoteDevice = 0;
    Poco::NotificationQueue responses;
    // Both lists grow over the whole test, as waitUntil() only appends to them.
    std::vector<Poco::AutoPtr<NotificationApduGwResponseCOV>> values;
    std::vector<Poco::AutoPtr<NotificationApduGwResponseFail>> failures;
};

/// The gateway rows with a fake master on the bus, which reaches the remote device on serial address 1.
class ApduGateway: public ApduGatewayRows
{
protected:
    void SetUp() override
    {
        // Bus, device and port are created in this order because each needs the id of the one
        // before, and the gateway rows then need the bus.
        masterBus = config.bus(ZT::Peripherals::BUS_POWERLINE_MASTER);
        passthroughPort = config.port(config.device(masterBus));
        addGatewayRows();
        masters.configure([this](FakeMaster& master)
        {
            // The callback reads passthroughPort and setupMaster when it runs, not when it is
            // handed over. The test's own setup comes last, so it can replace the port or the
            // route set here.
            master.setPassthroughPort(passthroughPort);
            master.route(REMOTE, DataPassthroughPort(passthroughPort, 1));
            if (setupMaster)
                setupMaster(master);
        });
    }

    FakeMaster& master()
    {
        // Dereferenced without a test, so call it only once the bus has its master, after start().
        return *masters.master();
    }

    ZT::Test::FakeMasters masters;
    // Optional extra setup for a test, to be assigned before start(); left empty, the master keeps
    // the port and the route from SetUp().
    std::function<void(FakeMaster&)> setupMaster;
};

} // namespace

