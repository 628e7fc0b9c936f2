#pragma once

// Served objects configured through real bn_device_object and bn_device_object_property rows of a test
// database, under a Device object, with their ports on a scripted bus behind the real peripheral manager.

#include "PeripheralFixture.h"

#include "KemDeviceManager.h"
#include "NotificationCOV.h"
#include "ZT_BACnetServer/Objects/KemObject.h"
#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/writeprop.h>

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// One configured property: its value text (none for a NULL column) and the port it is bound to.
struct PropertyRow
{
    int property;
    std::optional<std::string> value;
    int idPort = -1;
};

/// The answer to a ReadProperty: the result, the error, and the encoded octets decoded into the stack's
/// application values with its own decoder.
struct ReadAnswer
{
    int result = 0;
    BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
    BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
    std::vector<std::uint8_t> octets;
    std::vector<BACnet_Application_Data_Value> values;
    bool decodedCleanly = true;
};

/// The outcome of a WriteProperty.
struct WriteAnswer
{
    bool written = false;
    BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
    BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
};

inline BACnet_Application_Data_Value realValue(float number)
{
    BACnet_Application_Data_Value value = {};
    value.tag = BACNET_APPLICATION_TAG_REAL;
    value.value.real = number;
    return value;
}

inline BACnet_Application_Data_Value nullValue()
{
    BACnet_Application_Data_Value value = {};
    value.tag = BACNET_APPLICATION_TAG_NULL;
    return value;
}

inline BACnet_Application_Data_Value taggedValue(BACNET_APPLICATION_TAG tag, std::uint32_t number)
{
    BACnet_Application_Data_Value value = {};
    value.tag = tag;
    if (tag == BACNET_APPLICATION_TAG_SIGNED_INT)
        value.value.signed_int = static_cast<std::int32_t>(number);
    else
        value.value.unsigned_int = number;
    return value;
}

inline BACnet_Application_Data_Value textValue(const std::string& text)
{
    BACnet_Application_Data_Value value = {};
    value.tag = BACNET_APPLICATION_TAG_CHARACTER_STRING;
    characterstring_init_ansi(&value.value.character_string, text.c_str());
    return value;
}

/// A port value of the type.
inline ZT::Peripherals::DataPortValue portValue(const Poco::Any& content, ZT::Peripherals::DataPortValue::ValueType type)
{
    ZT::Peripherals::DataPortValue value;
    value.setValue(content, type);
    return value;
}

class ObjectFixture: public OneBusFixture
{
protected:
    static constexpr int DEVICE_ROW = 1;
    static constexpr unsigned int DEVICE_INSTANCE = 4242;

    ObjectFixture()
    {
        // The last port values are kept process-wide; the port ids of this test's database start again at 1.
        ZT::BACnet::Server::KemDeviceManager::clearAll();
        db.exec("INSERT INTO bn_device (id_bn_device, max_commit_timeout_sec, enabled) VALUES (1, 0, 1)");
        ZT::BACnet::Server::KemObject::_idBnDevice = DEVICE_ROW;
        ZT::BACnet::Server::KemObject::_maxCommitTimeoutMilliSec = -1;
        ZT::BACnet::Server::KemObject::_pQueueBACnetClient = &covQueue;
        const int deviceRow = addRows(8, static_cast<int>(DEVICE_INSTANCE), {{77, std::string("Controller")}}, false);
        device = new ZT::BACnet::Server::KemObjectDevice(deviceRow, static_cast<int>(DEVICE_INSTANCE));
        device->setParentDeviceObject(device.get());
        device->afterConstructMustCall();
    }

    ~ObjectFixture() override
    {
        ZT::BACnet::Server::KemDeviceManager::setPortReadsWait(true);
        ZT::BACnet::Server::KemDeviceManager::clearAll();
        objects.clear();
        device = nullptr;
        ZT::BACnet::Server::KemObject::_pQueueBACnetClient = nullptr;
        ZT::BACnet::Server::KemObject::_idBnDevice = -1;
        shutDown();
    }

    /// Serves the port values that came to the BACnet queue (the answers of the buses to the reads the
    /// objects asked for) as the server's loop does, once at least one came (or the time is up); other
    /// notifications stay queued in their order. Whether one was served.
    bool serveBusAnswers(long timeoutMs = 5000)
    {
        bool served = false;
        for (long waited = 0; !served && waited <= timeoutMs; waited += 10)
        {
            std::vector<Poco::AutoPtr<Poco::Notification>> others;
            while (Poco::AutoPtr<Poco::Notification> pNf = covQueue.dequeueNotification())
            {
                auto* pValues = dynamic_cast<ZT::Peripherals::NotificationPortValue*>(pNf.get());
                if (!pValues)
                {
                    others.push_back(pNf);
                    continue;
                }
                for (ZT::Peripherals::DataPortValueWithId& value : pValues->ports)
                    ZT::BACnet::Server::KemDeviceManager::covEvent(value.idPort, pValues->action, value);
                served = true;
            }
            for (const auto& pOther : others)
                covQueue.enqueueNotification(pOther);
            if (!served)
                Poco::Thread::sleep(10);
        }
        return served;
    }

    /// Inserts the object row and its property rows; the row keys grow over the whole run, as the
    /// property metadata cache of the process lives as long as the process.
    int addRows(int objectType, int instance, const std::vector<PropertyRow>& properties, bool covEnabled)
    {
        static int nextRow = 1000;
        const int row = nextRow++;
        db.exec("INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, "
            "cov_enabled) VALUES (" + std::to_string(row) + ",1," + std::to_string(objectType) + ","
            + std::to_string(instance) + "," + (covEnabled ? "1" : "0") + ")");
        for (const PropertyRow& property : properties)
        {
            const std::string value = property.value ? "'" + *property.value + "'" : std::string("NULL");
            const std::string port = property.idPort >= 0 ? std::to_string(property.idPort) : std::string("NULL");
            db.exec("INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, id_dv_port, "
                "value) SELECT " + std::to_string(row) + ", id_bn_properties_in_object, " + port + ", " + value
                + " FROM bn_properties_in_object WHERE id_bn_object_type=" + std::to_string(objectType)
                + " AND id_bn_property_type=" + std::to_string(property.property));
        }
        return row;
    }

    /// Creates the object of class T as the device manager does: constructed, parent set, initialised;
    /// afterAllRetrieved() follows with all.
    template <class T>
    T& make(int instance, const std::vector<PropertyRow>& properties, bool covEnabled = false, bool allRetrieved = true)
    {
        Poco::AutoPtr<T> probe(new T(0, instance));
        const int row = addRows(static_cast<int>(probe->getObjectType()), instance, properties, covEnabled);
        probe = nullptr;
        Poco::AutoPtr<T> object(new T(row, instance));
        object->setParentDeviceObject(device.get());
        object->afterConstructMustCall();
        if (allRetrieved)
            object->afterAllRetrieved();
        objects.push_back(Poco::AutoPtr<ZT::BACnet::Server::KemObject>(object.get(), true));
        return *object;
    }

    /// Reads the property as the device callback does, into a buffer of the size.
    static ReadAnswer read(ZT::BACnet::Server::KemObject& object, BACNET_PROPERTY_ID property,
        std::uint32_t arrayIndex = BACNET_ARRAY_ALL, int bufferSize = MAX_APDU)
    {
        ReadAnswer answer;
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize) + 16, 0xA5);
        BACnet_Read_Property_Data rp = {};
        rp.object_type = object.getObjectType();
        rp.object_instance = static_cast<std::uint32_t>(object.getInstance());
        rp.object_property = property;
        rp.array_index = arrayIndex;
        rp.application_data = buffer.data();
        rp.application_data_len = bufferSize;
        answer.result = object.readProperty(rp);
        answer.errorClass = rp.error_class;
        answer.errorCode = rp.error_code;
        for (std::size_t i = static_cast<std::size_t>(bufferSize); i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], 0xA5) << "written past the buffer";
        if (answer.result > 0)
        {
            answer.octets.assign(buffer.begin(), buffer.begin() + answer.result);
            std::uint32_t offset = 0;
            while (offset < answer.octets.size())
            {
                BACnet_Application_Data_Value value = {};
                const int length = bacapp_decode_application_data(answer.octets.data() + offset,
                    static_cast<std::uint32_t>(answer.octets.size() - offset), &value);
                if (length <= 0)
                {
                    answer.decodedCleanly = false;
                    break;
                }
                answer.values.push_back(value);
                offset += static_cast<std::uint32_t>(length);
            }
        }
        return answer;
    }

    /// Writes the value as a BACnet client's WriteProperty request carries it: the request is encoded and
    /// decoded with the stack's own codec and handed over as the device callback does.
    static WriteAnswer write(ZT::BACnet::Server::KemObject& object, BACNET_PROPERTY_ID property,
        const BACnet_Application_Data_Value& value, std::uint8_t priority = BACNET_NO_PRIORITY,
        std::uint32_t arrayIndex = BACNET_ARRAY_ALL, bool gatewayUpdate = false)
    {
        std::uint8_t octets[MAX_APDU];
        const int length = bacapp_encode_application_data(octets, &value);
        return writeOctets(object, property, std::vector<std::uint8_t>(octets, octets + std::max(length, 0)), priority,
            arrayIndex, gatewayUpdate);
    }

    /// Writes the value octets as they are, however many values (or none) they hold.
    static WriteAnswer writeOctets(ZT::BACnet::Server::KemObject& object, BACNET_PROPERTY_ID property,
        const std::vector<std::uint8_t>& value, std::uint8_t priority = BACNET_NO_PRIORITY,
        std::uint32_t arrayIndex = BACNET_ARRAY_ALL, bool gatewayUpdate = false)
    {
        BACnet_Write_Property_Data request = {};
        request.object_type = object.getObjectType();
        request.object_instance = static_cast<std::uint32_t>(object.getInstance());
        request.object_property = property;
        request.array_index = arrayIndex;
        request.priority = priority;
        std::copy(value.begin(), value.end(), request.application_data);
        request.application_data_len = static_cast<int>(value.size());
        BACnet_Write_Property_Data received = request;
        // A priority outside 1 to 16 cannot travel through the stack's codec, which refuses it: such a
        // request is handed over as it is, as a careless caller inside the controller might.
        if (priority <= BACNET_MAX_PRIORITY)
        {
            std::uint8_t apdu[MAX_APDU];
            const int length = wp_encode_apdu(apdu, 1, &request);
            EXPECT_GT(length, 0);
            received = BACnet_Write_Property_Data();
            // The service request follows the four octets of the confirmed-request header.
            EXPECT_GT(wp_decode_service_request(apdu + 4, static_cast<std::uint32_t>(length - 4), &received), 0);
        }
        ZT::BACnet::DataWriteProperty wp(received, gatewayUpdate);
        WriteAnswer answer;
        answer.written = object.writeProperty(wp);
        answer.errorClass = received.error_class;
        answer.errorCode = received.error_code;
        return answer;
    }

    /// The COV triggers posted since the last call.
    std::vector<Poco::AutoPtr<ZT::BACnet::Server::NotificationCOV>> takeCov()
    {
        std::vector<Poco::AutoPtr<ZT::BACnet::Server::NotificationCOV>> triggers;
        while (Poco::AutoPtr<Poco::Notification> pNf = covQueue.dequeueNotification())
        {
            auto* pCov = dynamic_cast<ZT::BACnet::Server::NotificationCOV*>(pNf.get());
            if (pCov)
                triggers.emplace_back(pCov, true);
        }
        return triggers;
    }

    /// What the bus was asked to write to the port.
    std::vector<ZT::Peripherals::DataPortValueWithId> writesTo(int idPort)
    {
        std::vector<ZT::Peripherals::DataPortValueWithId> found;
        for (const auto& value : bus().writes())
            if (static_cast<int>(value.idPort) == idPort)
                found.push_back(value);
        return found;
    }

    Poco::NotificationQueue covQueue;
    Poco::AutoPtr<ZT::BACnet::Server::KemObjectDevice> device;
    std::vector<Poco::AutoPtr<ZT::BACnet::Server::KemObject>> objects;
};

} // namespace Test
} // namespace ZT
