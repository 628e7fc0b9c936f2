//
// KemObject.cpp
//
// The object's state: construction, the present value with its COV rule, reliability, status
// flags, commandability and the ReadRange hook.
//

#include "ZT_BACnetServer/Objects/KemObject.h"

#include "NotificationCOV.h"
#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"

#include "ZT_BACnet/DataErrorRef.h"
#include "ZT_BACnet/DataType/BitString.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <sqlite3.h>

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <cmath>
#include <iostream>

using namespace Poco::Data::Keywords;
using ZT::Utility::Data::pDB;

// Keeps the in-memory state of a BACnet object on top of its database rows: present value, status
// flags, reliability and COV settings. dbInitPresentValueAndCOV sets the COV flags that the other
// methods test. setPresentValue converts and stores a value and reports its null state to
// setReliability; whichever of the two finds something to report posts a NotificationCOV through
// enqueCOV. Statements, caches and the queue pointer are static and shared by the objects, and the
// last object destroyed releases the statements. afterConstructMustCall has to follow construction
// before the flags mean anything.
extern "C" int DeviceReadRangeHandler(uint8_t* apdu, BACnet_Read_Range_Data* pRequest) __attribute__((weak));
	// The device callbacks define it; the stack calls it to encode the items of a ReadRange.

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	const BACNET_PROPERTY_ID ALL_PROPERTIES = static_cast<BACNET_PROPERTY_ID>(4194303);
	const int LOG_PRESENT_VALUE_MISSING = 1508;

	bool isStoredValueType(int objectType)
		/// The value object types whose present value is stored in the database.
	{
		switch (objectType)
		{
		case 2: case 5: case 19: case 39: case 40: case 42:
			return true;
		default:
			return objectType >= 44 && objectType <= 50;
		}
	}
}


int KemObject::_idBnDevice = -1;
Poco::NotificationQueue* KemObject::_pQueueBACnetClient = nullptr;
int KemObject::_maxCommitTimeoutMilliSec = -1;
// Counts the living objects; the destructor that brings it to zero frees the shared statements. It
// is a plain int, so construction and destruction must not run on two threads at once.
int KemObject::_dbStatementUseCnt = 0;
Poco::Data::Statement* KemObject::_pDbStatementUpdatePropertyValue = nullptr;
sqlite3_stmt* KemObject::_pDbStatementGetPropertyValue = nullptr;
sqlite3* KemObject::_pDbStatementGetPropertyValueConnection = nullptr;
Poco::AutoPtr<Poco::Data::SessionImpl> KemObject::_pStoredValuesSession;
sqlite3* KemObject::_storedValuesSessionConnection = nullptr;
bool KemObject::_storedValuesCacheable = false;
std::int64_t KemObject::_storedValuesVersion = -1;
std::unordered_map<int, std::pair<bool, std::string>> KemObject::_storedValues;
KemObject::DataGPV KemObject::_gpv = {};
std::unordered_map<std::int64_t, KemObject::DataPropertyValueInfo> KemObject::_propValueInfos;
std::unordered_set<std::int64_t> KemObject::_propValueInfosMissing;
std::unordered_map<int, std::vector<KemObject::StoredPropertyRow>>* KemObject::_pStartRows = nullptr;
std::unordered_set<std::int64_t> KemObject::_unreadableStoredValues;
std::unordered_map<int, std::vector<int>> KemObject::DataProperties::required;


KemObject::Reliability::Reliability():
	reliability(0),
	evaluationInhibit(false)
{
}


KemObject::DataPresentValue::DataPresentValue(BACNET_APPLICATION_TAG tag):
	value(tag),
	lastCovValue(tag)
{
}


KemObject::DataProperties::DataProperties():
	optional(nullptr),
	proprietary(nullptr)
{
}


// The structure owns both pointers, so whatever is assigned to them must come from new and belong
// to one instance. The required lists live in a static map and outlast it.
KemObject::DataProperties::~DataProperties()
{
	delete optional;
	delete proprietary;
}


// A key of -1 stands for no such row; setReliability depends on this when it tests idDvPort >= 0.
KemObject::DataPropertyValueInfo::DataPropertyValueInfo():
	objectType(1024),
	propertyId(0),
	dataType(0),
	tag(0),
	tagStructure(0),
	listRequestTypes(0),
	optional(0),
	emptyAllowed(false),
	idBnDevice(-1),
	idBnDeviceObjectProperty(-1),
	idDvPort(-1),
	idApAppPropertyInstance(-1),
	managedInternally(0),
	deviceInstance(0),
	idDvBusApduGateway(0)
{
}


KemObject::KemObject(int idBnDeviceObject, int instance):
	_pParentDeviceObject(nullptr),
	_idBnDeviceObject(idBnDeviceObject),
	_instance(instance),
	_pPresentValue(nullptr),
	_statusFlags(0),
	_covFlags(0),
	_covIncrement(0),
	_pReliability(nullptr),
	_presentValueFromOwnState(false),
	_presentValueKept(false),
	_presentValueKey(0)
{
	// The shared statements are made on first use (sharedStatement()), so that objects can exist
	// before the main database is open.
	++_dbStatementUseCnt;
}


// Takes the pointer by reference so that the new statement lands in the caller's static member and
// is reused by later calls. The main database must be open by the first call.
Poco::Data::Statement& KemObject::sharedStatement(Poco::Data::Statement*& pStatement)
{
	if (!pStatement)
	{
		poco_check_ptr(pDB);
		pStatement = new Poco::Data::Statement(*pDB);
	}
	return *pStatement;
}


KemObject::~KemObject()
{
	dropKeptPresentValue();
	delete _pPresentValue;
	delete _pReliability;
	// The pointers are reset as well as freed, because objects may be created again later and
	// sharedStatement() makes a statement only when it finds null.
	if (--_dbStatementUseCnt == 0)
	{
		delete _pDbStatementUpdatePropertyValue;
		_pDbStatementUpdatePropertyValue = nullptr;
		// sqlite3_finalize accepts null, so this also holds when the statement was never prepared.
		sqlite3_finalize(_pDbStatementGetPropertyValue);
		_pDbStatementGetPropertyValue = nullptr;
		_pDbStatementGetPropertyValueConnection = nullptr;
		_storedValues.clear();
		_pStoredValuesSession = nullptr;
		_storedValuesSessionConnection = nullptr;
		_propValueInfos.clear();
		_propValueInfosMissing.clear();
		KemPresentValueCache::clear();
	}
}


void KemObject::dropKeptPresentValue()
{
	// The flag makes repeated calls harmless: the cache is asked to drop a key just once for each
	// time it was kept.
	if (!_presentValueKept)
		return;
	KemPresentValueCache::drop(_presentValueKey);
	_presentValueKept = false;
}


void KemObject::afterConstructMustCall()
{
	// On the first call this runs while _pReliability is still null, so a stored present value
	// that is null cannot raise a fault or post a reliability change during start-up.
	dbInitPresentValueAndCOV();
	initReliability();
	updateOutOfServiceFlag();
}


// Returns whether the flag changed and posts no COV itself; that is left to the caller. A missing
// or unreadable Out_Of_Service counts as in service.
bool KemObject::updateOutOfServiceFlag()
{
	bool outOfService = false;
	if (!(requiredPropertyExist(PROP_OUT_OF_SERVICE) || optionalPropertyExist(PROP_OUT_OF_SERVICE))
		|| !readStoredBool(PROP_OUT_OF_SERVICE, outOfService))
		outOfService = false;
	const std::uint8_t before = _statusFlags;
	if (outOfService)
		_statusFlags |= STATUS_OUT_OF_SERVICE;
	else
		_statusFlags &= static_cast<std::uint8_t>(~STATUS_OUT_OF_SERVICE);
	return _statusFlags != before;
}


void KemObject::intrinsicFunction()
{
}


void KemObject::tickSeconds(unsigned int, const Poco::Timestamp&)
{
}


// The -1 tells that the object has no items to deliver; readRangeHandlerDirect passes it on
// unchanged.
int KemObject::readRangeHandler(BACnet_Read_Range_Data&, std::uint8_t*, std::vector<DataType::BACnetLogRecord>*, std::string*)
{
	return -1;
}


void KemObject::handlerResponseRP(int, const ValueContainer&)
{
}


void KemObject::handlerResponseRPM(int, const std::vector<Client::DataResponseRPM>&)
{
}


void KemObject::handlerResponseRR(int, const Service::ObjectAccess::ReadRangeAck::Result&)
{
}


void KemObject::handlerResponseSimpleAck(int, int)
{
}


void KemObject::handlerResponseFail(int, const DataError&)
{
}


void KemObject::handlerResponseWhoIs(int, const Client::DataResponseWhoIs&)
{
}


void KemObject::handlerResponseCOV(int, const Client::DataResponseCOV&)
{
}


// setPresentValue hands a commanded value here and returns true without storing it. This default
// ignores the value, so storing it is up to a derived class.
void KemObject::commandExternalCovFromPeripheral(const DataApplicationValue&)
{
}


void KemObject::systemClockChanged(int)
{
}


// False means that the value was left as it is.
bool KemObject::applyPolarityIfPresent(DataApplicationValue&) const
{
	return false;
}


void KemObject::afterAllRetrieved()
{
}


void KemObject::pulse(int)
{
}


void KemObject::debounced(int, const ZT::Peripherals::DataPortValue&)
{
}


void KemObject::dbInitPresentValueAndCOV()
{
	_covFlags = 0;
	poco_check_ptr(pDB);

	// Every object of a start runs both: kept prepared by the session, they are parsed once.
	{
		ZT::Utility::Data::TulDbSession::CachedStatement covEnabled(*pDB,
			"SELECT id_bn_device_object FROM bn_device_object WHERE cov_enabled<>0 AND id_bn_device_object=?");
		sqlite3_bind_int(covEnabled.get(), 1, _idBnDeviceObject);
		// The query filters on cov_enabled, so the mere presence of a row is the answer.
		if (covEnabled.step())
			_covFlags |= COV_FLAG_COV_ENABLED;
	}

	// Set only from the rows found below. With neither a COV increment nor a COV period property
	// it stays -1, which isStoredValueType rejects.
	int objectType = -1;
	{
		ZT::Utility::Data::TulDbSession::CachedStatement covProperties(*pDB,
			"SELECT a.id_bn_object_type,a.id_bn_property_type FROM bn_properties_in_object a, "
			"bn_device_object_property b WHERE b.id_bn_device_object=? AND b.id_bn_properties_in_object= "
			"a.id_bn_properties_in_object AND a.id_bn_property_type IN(22,180)");
		sqlite3_bind_int(covProperties.get(), 1, _idBnDeviceObject);
		while (covProperties.step())
		{
			_covFlags |= sqlite3_column_int(covProperties.get(), 1) == PROP_COV_INCREMENT ? COV_FLAG_COV_INCREMENT
				: COV_FLAG_COV_PERIOD;
			objectType = sqlite3_column_int(covProperties.get(), 0);
		}
	}
	// Any COV setting implies a present value to watch; without this flag setPresentValue would
	// refuse every value.
	if (_covFlags)
		_covFlags |= COV_FLAG_PRESENT_VALUE;

	if (isStoredValueType(objectType))
	{
		// The flags must be in place before setPresentValue runs, as it tests them. Passing
		// command as true lets a commandable object take the stored value through its priority
		// array.
		_covFlags |= COV_FLAG_PRESENT_VALUE | COV_FLAG_STORED_VALUE;
		DataPropertyValueInfo info;
		if (dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
			setPresentValue(storedPresentValue(info), true, true);
	}
}


void KemObject::initReliability()
{
	// A repeated call keeps the existing state. Without a Reliability row the pointer stays null,
	// which turns setReliability into a no-op.
	if (_pReliability || !hasPropertyRow(PROP_RELIABILITY))
		return;
	_pReliability = new Reliability;
	bool inhibit = false;
	if (readStoredBool(PROP_RELIABILITY_EVALUATION_INHIBIT, inhibit))
		_pReliability->evaluationInhibit = inhibit;
}


// Returns a reference into the object, not a copy, so writing through it bypasses the COV and
// reliability rules of setPresentValue. The first call makes a holder that has only the tag from
// the property row; no stored value is loaded. Throws Poco::NotFoundException when the object
// keeps no present value or has no row for it.
DataApplicationValue& KemObject::getPresentValue()
{
	if (_pPresentValue)
		return _pPresentValue->value;
	if (_covFlags & (COV_FLAG_PRESENT_VALUE | COV_MASK_EVALUATION))
	{
		DataPropertyValueInfo info;
		if (dbGetPropertyValueInfo(PROP_PRESENT_VALUE, info))
		{
			_pPresentValue = new DataPresentValue(static_cast<BACNET_APPLICATION_TAG>(info.tag));
			getPropertyCovIncrement();
			return _pPresentValue->value;
		}
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemObject::getPresentValue() object "
			<< getObjectType() << "," << _instance << " of device "
			<< (_pParentDeviceObject ? _pParentDeviceObject->_instance : -1) << " has no Present_Value" << std::endl;
		throw Poco::NotFoundException("KemObject::getPresentValue(" + std::to_string(getObjectType()) + ", "
			+ std::to_string(_instance) + "), PV does not exist in database");
	}
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemObject::getPresentValue() object "
		<< getObjectType() << "," << _instance << " keeps no present value" << std::endl;
	throw Poco::NotFoundException(ZT::Utility::Message2(LOG_PRESENT_VALUE_MISSING,
		static_cast<int>(getObjectType()), _instance).exMsg(), LOG_PRESENT_VALUE_MISSING);
}


// Reads the property anew on each call while COV is evaluated. A missing, null or non-numeric
// increment counts as 0, which makes any numeric difference a reportable change.
double KemObject::getPropertyCovIncrement()
{
	if (_covFlags & COV_MASK_EVALUATION)
	{
		_covIncrement = 0;
		ValueContainer increment;
		if (getPropertyValue(PROP_COV_INCREMENT, increment, 0) == 1)
		{
			DataApplicationValue value;
			increment.getValue<ZT::BACnet::DataApplicationValue>(value);
			if (!value.isNull() && value.isNumeric())
				_covIncrement = value.toDouble();
		}
	}
	return _covIncrement;
}


// Returns false when the object keeps no present value. True means accepted, not necessarily
// stored, since a commanded value may only have been handed on.
bool KemObject::setPresentValue(const DataApplicationValue& value, bool reportCov, bool command)
{
	// Done before the checks, so the kept entry is gone even when the new value is then refused.
	dropKeptPresentValue();
	if (!(_covFlags & COV_FLAG_PRESENT_VALUE))
		return false;
	// An object without a Present_Value row has no tag to store a value in.
	if (!_pPresentValue && !hasPropertyRow(PROP_PRESENT_VALUE))
		return false;
	// Also creates the holder if needed, which is why _pPresentValue can be used without a check
	// further down.
	DataApplicationValue& presentValue = getPresentValue();

	DataApplicationValue converted(value);
	// Both sides of the comparison below then have the property's own type, whatever type the
	// caller supplied.
	converted.applyTag(static_cast<BACNET_APPLICATION_TAG>(presentValue.tag));

	// A commanded value only becomes the present value through the priority array, which stores
	// it through here again (command false); judging COV on that second call keeps the change
	// from being swallowed by the first.
	if (command && isPropertyCommandable(PROP_PRESENT_VALUE))
	{
		commandExternalCovFromPeripheral(converted);
		return true;
	}

	bool changed = false;
	if (_covFlags & COV_MASK_EVALUATION)
	{
		DataApplicationValue& last = _pPresentValue->lastCovValue;
		if (converted == last)
			changed = false;
		else if (converted.isNull() != last.isNull())
			changed = true;
		else if (converted.isNull())
			changed = false;
		else if (converted.isNumeric())
		{
			try
			{
				const double now = converted.toDouble();
				const double before = last.toDouble();
				// The increment is its stored row's, whoever wrote that last: a value read once at the start
				// would judge every change by it until the next start.
				changed = now != before && std::fabs(now - before) >= getPropertyCovIncrement();
			}
			catch (Poco::BadCastException&)
			{
				// A value that cannot be turned into a number cannot be measured against the
				// increment, so it is treated as changed.
				changed = true;
			}
		}
		else
			changed = true;
		// The reference moves only with a change that counts, so slow drift adds up. With an
		// increment of 0.5 and a last value of 20.0, 20.3 leaves it alone, and 20.6 is then 0.6
		// away and counts. It also moves when reportCov is false, so that change is not reported
		// later.
		if (changed)
			last = converted;
	}

	// Stored before any notification is queued, so that the thread handling it finds the new
	// value.
	presentValue = converted;
	// A true result means the fault flag changed and a COV for all properties is already queued;
	// the test below avoids posting a second one for the same write.
	const bool posted = setReliability(converted.isNull() ? RELIABILITY_NO_SENSOR : RELIABILITY_NO_FAULT_DETECTED, false);
	if (reportCov && changed && !posted)
		enqueCOV(ALL_PROPERTIES);
	return true;
}


// Returns true only when the status flags changed and a COV was queued, not whenever the
// reliability was stored.
bool KemObject::setReliability(std::uint32_t reliability, bool force)
{
	if (!_pReliability)
		return false;
	// A fault on an object whose Reliability row is bound to a port is left standing, so an
	// ordinary present value write cannot clear it; force overrides this.
	if (!force && _pReliability->reliability != 0)
	{
		DataPropertyValueInfo info;
		if (dbGetPropertyValueInfo(PROP_RELIABILITY, info) && info.idDvPort >= 0)
			return false;
	}
	const std::uint8_t before = _statusFlags;
	// Inhibited evaluation holds the reliability at 0, except while the object is out of service,
	// when a given value is still accepted.
	if (!_pReliability->evaluationInhibit || (_statusFlags & STATUS_OUT_OF_SERVICE))
	{
		if (reliability == _pReliability->reliability)
			return false;
		_pReliability->reliability = reliability;
		if (reliability)
			_statusFlags |= STATUS_FAULT;
		else
			_statusFlags &= static_cast<std::uint8_t>(~STATUS_FAULT);
	}
	else
	{
		_pReliability->reliability = 0;
		_statusFlags &= static_cast<std::uint8_t>(~STATUS_FAULT);
	}
	// Going from one fault code to another stores the new code but leaves the fault bit set, so no
	// COV results.
	if (_statusFlags != before)
	{
		enqueCOV(ALL_PROPERTIES);
		return true;
	}
	return false;
}


// Without a parent device or a queue the change is silently not posted. The queue takes ownership
// of the notification, so it must not be deleted here.
void KemObject::enqueCOV(BACNET_PROPERTY_ID propertyId)
{
	if (_pParentDeviceObject && _pQueueBACnetClient)
	{
		_pQueueBACnetClient->enqueueNotification(new NotificationCOV(
			static_cast<unsigned int>(_pParentDeviceObject->_instance), DataType::ObjectIdentifier(getObjectIdentifier()),
			propertyId));
	}
}


// Fills the caller's array as a linked list: the present value first, then the status flags if
// count is at least 2. Returns false, with the array untouched, when COV is not evaluated for the
// object or there is no room.
bool KemObject::getValueList(BACnet_Property_Value* list, unsigned int count)
{
	if (!(_covFlags & COV_MASK_EVALUATION) || !list || count == 0)
		return false;
	// Comes before the flags are encoded, so that any change it makes to them is part of this
	// answer.
	followOutOfService();

	BACnet_Property_Value& presentValue = list[0];
	presentValue.propertyIdentifier = PROP_PRESENT_VALUE;
	presentValue.propertyArrayIndex = BACNET_ARRAY_ALL;
	presentValue.priority = 0;
	presentValue.next = nullptr;
	presentValue.value = BACnet_Application_Data_Value();

	bool haveValue = _pPresentValue != nullptr;
	// With no value in memory yet, the property is read and decoded in its encoded form, as for a
	// client.
	if (!haveValue)
	{
		std::uint8_t buffer[MAX_APDU];
		BACnet_Read_Property_Data rp = {};
		rp.object_type = getObjectType();
		rp.object_instance = static_cast<std::uint32_t>(_instance);
		rp.object_property = PROP_PRESENT_VALUE;
		rp.array_index = BACNET_ARRAY_ALL;
		rp.application_data = buffer;
		rp.application_data_len = MAX_APDU;
		const int length = readProperty(rp);
		if (length > 0)
		{
			ValueContainer decoded;
			DataErrorRef error(rp.error_class, rp.error_code);
			if (decoded.decode(buffer, length, 0, rp.object_type, PROP_PRESENT_VALUE, -1, error) > 0)
			{
				try
				{
					DataApplicationValue value;
					decoded.getValue<ZT::BACnet::DataApplicationValue>(value);
					// Both arguments are false so that the value goes straight into memory: the
					// write is neither reported as a change nor sent through the priority array.
					haveValue = setPresentValue(value, false, false) && _pPresentValue;
				}
				catch (Poco::BadCastException&)
				{
				}
			}
		}
	}
	if (haveValue)
	{
		const DataApplicationValue& value = getPresentValue();
		// A null or unavailable value leaves the default-constructed one in place, and the method
		// still returns true.
		if (!value.isNull())
			static_cast<BACnet_Application_Data_Value&>(presentValue.value) = value;
		// Cleared after the assignment, which may have overwritten it; a stray link would make the
		// encoder walk further values.
		presentValue.value.next = nullptr;
	}

	if (count >= 2)
	{
		BACnet_Property_Value& statusFlags = list[1];
		presentValue.next = &statusFlags;
		statusFlags.propertyIdentifier = PROP_STATUS_FLAGS;
		statusFlags.propertyArrayIndex = BACNET_ARRAY_ALL;
		statusFlags.priority = 0;
		statusFlags.next = nullptr;
		ZT::BACnet::DataApplicationValue flags;
		getStatusFlags(flags);
		statusFlags.value = flags;
		statusFlags.value.next = nullptr;
	}
	return true;
}


void KemObject::getStatusFlags(ZT::BACnet::DataApplicationValue& value) const
{
	DataType::BitString bits;
	// Status_Flags has exactly four bits. The masks of _statusFlags are mapped to the standard's
	// bit positions one by one, so the internal layout need not match them.
	bits.setBitsUsed(4);
	bits.setBit(STATUS_FLAG_IN_ALARM, (_statusFlags & STATUS_IN_ALARM) != 0);
	bits.setBit(STATUS_FLAG_FAULT, (_statusFlags & STATUS_FAULT) != 0);
	bits.setBit(STATUS_FLAG_OVERRIDDEN, (_statusFlags & STATUS_OVERRIDDEN) != 0);
	bits.setBit(STATUS_FLAG_OUT_OF_SERVICE, (_statusFlags & STATUS_OUT_OF_SERVICE) != 0);
	value.setBitString(bits);
}


std::uint8_t KemObject::getStatusFlagsBits() const
{
	return _statusFlags;
}


// Null for an object without a Reliability row. The object keeps ownership, so the pointer is
// valid only as long as the object is.
const KemObject::Reliability* KemObject::getReliability() const
{
	return _pReliability;
}


unsigned int KemObject::getObjectIdentifier() const
{
	return DataType::ObjectIdentifier::createObjectIdentifier(getObjectType(), static_cast<unsigned int>(_instance));
}


int KemObject::getIdBnDeviceObject() const
{
	return _idBnDeviceObject;
}


int KemObject::getInstance() const
{
	return _instance;
}


bool KemObject::getObjectName(BACnet_Character_String& name)
{
	const std::string text = ValueContainer::storedElement(getPropertyValue(PROP_OBJECT_NAME));
	// The text is copied into the caller's structure, so the local string may go out of scope. An
	// empty name is still initialised, but reported as false.
	characterstring_init_ansi(&name, text.c_str());
	return !text.empty();
}


// The device is not owned and never deleted here; it has to stay alive while objects refer to it.
void KemObject::setParentDeviceObject(KemObjectDevice* pDevice)
{
	_pParentDeviceObject = pDevice;
}


std::uint32_t KemObject::getCovFlags() const
{
	return _covFlags;
}

// Needs the parent device to be set and throws Poco::NullValueException otherwise.
bool KemObject::isObjectInApduGateway() const
{
	if (!_pParentDeviceObject)
		throw Poco::NullValueException("KemObject::isObjectInApduGateway()");
	return _pParentDeviceObject->isDeviceInApduGateway();
}


// Judges by object type alone, whether or not a given object has a priority array; the overload
// below adds that check.
bool KemObject::isPropertyCommandable(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID propertyId)
{
	if (propertyId != PROP_PRESENT_VALUE)
		return false;
	switch (objectType)
	{
	case 1: case 2: case 4: case 5: case 14: case 19: case 30: case 53: case 54:
		return true;
	default:
		return objectType >= 39 && objectType <= 50;
	}
}


bool KemObject::isPropertyCommandable(BACNET_PROPERTY_ID propertyId)
{
	if (!isPropertyCommandable(getObjectType(), propertyId))
		return false;
	// Both properties must come from the same list, either both required or both optional; one
	// from each does not count.
	return (requiredPropertyExist(PROP_PRIORITY_ARRAY) && requiredPropertyExist(PROP_RELINQUISH_DEFAULT))
		|| (optionalPropertyExist(PROP_PRIORITY_ARRAY) && optionalPropertyExist(PROP_RELINQUISH_DEFAULT));
}


// An object out of service accepts writes whatever commandable says; otherwise the caller's
// permission and a commandable present value are both needed.
bool KemObject::isPresentValueWritable(bool commandable)
{
	bool outOfService = false;
	if ((requiredPropertyExist(PROP_OUT_OF_SERVICE) || optionalPropertyExist(PROP_OUT_OF_SERVICE))
		&& readStoredBool(PROP_OUT_OF_SERVICE, outOfService) && outOfService)
		return true;
	return commandable && isPropertyCommandable(PROP_PRESENT_VALUE);
}


bool KemObject::getReadRangeInfo(BACnet_Read_Range_Data& rr, BACnet_RR_Prop_Info& info)
{
	// Preset for the lookup that follows; the later checks replace it. It also remains in rr on
	// success, so callers must go by the return value.
	rr.error_class = ERROR_CLASS_PROPERTY;
	rr.error_code = ERROR_CODE_UNKNOWN_PROPERTY;
	DataPropertyValueInfo dpvi;
	if (!dbGetPropertyValueInfo(rr.object_property, dpvi))
		return false;
	if (dpvi.tagStructure != 2)
	{
		rr.error_class = ERROR_CLASS_SERVICES;
		rr.error_code = ERROR_CODE_PROPERTY_IS_NOT_A_LIST;
		return false;
	}
	if (rr.array_index != BACNET_ARRAY_ALL)
	{
		// A list has no elements to pick by index.
		rr.error_class = ERROR_CLASS_PROPERTY;
		rr.error_code = ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY;
		return false;
	}
	// A list property without request types is an error in the property data rather than in the
	// request, so it raises an assertion exception instead of returning a BACnet error.
	if (!(dpvi.listRequestTypes > 0))
		Poco::Bugcheck::assertion("dpvi.listRequestTypes > 0", __FILE__, __LINE__);
	info.RequestTypes = dpvi.listRequestTypes;
	// The symbol is weak, so this is null in a program that links no definition of it.
	info.Handler = DeviceReadRangeHandler;
	return true;
}


int KemObject::readRangeHandlerDirect(BACnet_Read_Range_Data& rr, std::vector<DataType::BACnetLogRecord>& records,
	std::string* text)
{
	// The null buffer means the result goes into records instead of an encoded APDU, so an
	// implementation of readRangeHandler must not write to the buffer unchecked.
	return readRangeHandler(rr, nullptr, &records, text);
}

} } } // namespace ZT::BACnet::Server
