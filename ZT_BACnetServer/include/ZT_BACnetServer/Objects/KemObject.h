//
// KemObject.h
//
// The base of every BACnet object the controller serves.
//

#ifndef ZT_BACnetServer_KemObject_INCLUDED
#define ZT_BACnetServer_KemObject_INCLUDED

#include "ZT_BACnetServer/DataApplicationValue.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Peripherals/DataPortValue.h"

#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/services.h>
#include <bacnet-stack/strings.h>
#include <bacnet-stack/writeprop.h>

#include <Poco/AutoPtr.h>
#include <Poco/NotificationQueue.h>
#include <Poco/RefCountedObject.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Poco {
namespace Data {
class SessionImpl;
class Statement;
} }

namespace ZT {
namespace BACnet {

class DataError;
class DataWriteProperty;

namespace Client {
class DataResponseRPM;
class DataResponseWhoIs;
class DataResponseCOV;
}

namespace Server {

class KemObjectDevice;

class KemObject: public Poco::RefCountedObject
	/// One served BACnet object: a row of bn_device_object, held by its device manager through
	/// Poco::AutoPtr and used only on the BACnet server thread.
	///
	/// Where a property's value lives is configured per property: a text in
	/// bn_device_object_property.value, a peripheral port read and written through the peripheral
	/// manager, an app property, or a value the object class computes (managed_internally). The
	/// object keeps the cached present value with its COV rule, the status flags and the
	/// reliability, and answers ReadProperty and WriteProperty for all its properties.
{
public:
	class StartRows
		/// While it lives (the start's loading of the objects), the stored rows of an object's properties
		/// are read with one query at the object's first lookup and kept, instead of one query for each
		/// property looked up: the start looks up most of them. Its end forgets them, and later lookups
		/// read the database again. One at a time, on the thread that loads the objects.
	{
	public:
		StartRows();
		~StartRows();

		StartRows(const StartRows&) = delete;
		StartRows& operator=(const StartRows&) = delete;
	};

	struct Reliability
		/// The object's Reliability and Reliability_Evaluation_Inhibit.
	{
		Reliability();
			/// No fault detected, evaluation not inhibited.

		std::uint32_t reliability;
			/// A BACnetReliability value.
		bool evaluationInhibit;
			/// Whether derived reliabilities are suppressed while the object is in service.
	};

	struct DataPresentValue
		/// The cached present value and the value last reported by COV.
	{
		explicit DataPresentValue(BACNET_APPLICATION_TAG tag);
			/// Both values become NULLs of tag.

		DataApplicationValue value;
		DataApplicationValue lastCovValue;
	};

	struct DataProperties
		/// The object's optional and proprietary property lists, and the required lists of all
		/// object types. Every list is in the catalogue's sort order, never holds Property_List and
		/// ends with -1.
	{
		DataProperties();
			/// Both lists absent.

		~DataProperties();
			/// Deletes both lists.

		std::vector<int>* optional;
			/// Owned; null until first asked for.
		std::vector<int>* proprietary;
			/// Owned; null until first asked for.

		static std::unordered_map<int, std::vector<int>> required;
			/// The required lists by object type, read once per type.

	private:
		DataProperties(const DataProperties&) = delete;
		DataProperties& operator=(const DataProperties&) = delete;
	};

	struct DataPropertyValueInfo
		/// Everything known about one property of one object: the catalogue row, the configured row
		/// and its binding to a port or an app property.
	{
		DataPropertyValueInfo();

		int objectType;
			/// bn_device_object.id_bn_object_type; 1024 when unknown.
		int propertyId;
		int dataType;
			/// bn_properties_in_object.id_bn_datatype.
		int tag;
			/// The application tag of the value.
		int tagStructure;
			/// 1 an array, 2 a list, 0 a single value.
		std::int16_t listRequestTypes;
			/// The ReadRange request kinds of a list.
		int optional;
			/// The catalogue's access code (BnPropertiesInObject::Optional); bit value 2 marks a
			/// writable property.
		bool emptyAllowed;
		int idBnDevice;
		int idBnDeviceObjectProperty;
			/// The row that holds the stored text; -1 when unknown.
		int idDvPort;
			/// The bound peripheral port, -1 for none.
		int idApAppPropertyInstance;
			/// The bound app property, -1 for none.
		std::int16_t managedInternally;
			/// Bit value 1: read by the object class; bit value 2: written by the object class.
		int deviceInstance;
			/// The instance of the parent Device object.
		int idDvBusApduGateway;
			/// The parent device's APDU-gateway bus id.
	};

	struct DataGPV
		/// The bind and result buffer of the shared property-info statement.
	{
		int idBnDeviceObject;
		int propertyId;
		int objectType;
		int idBnDevice;
		int idBnDeviceObjectProperty;
		int dataType;
		int tag;
		int tagStructure;
		std::int16_t listRequestTypes;
		int optional;
		std::int16_t managedInternally;
		int idDvPort;
		int idApAppPropertyInstance;
		int emptyAllowed;
	};

	static constexpr std::uint32_t COV_FLAG_PRESENT_VALUE = 0x01;
		/// The object keeps a present value.
	static constexpr std::uint32_t COV_FLAG_STORED_VALUE = 0x02;
		/// A value object whose present value is stored in the database.
	static constexpr std::uint32_t COV_FLAG_COV_INCREMENT = 0x04;
	static constexpr std::uint32_t COV_FLAG_COV_PERIOD = 0x08;
	static constexpr std::uint32_t COV_FLAG_COV_ENABLED = 0x10;
	static constexpr std::uint32_t COV_MASK_EVALUATION = 0x1C;
		/// COV evaluation is active when any of these is set.

	static constexpr std::uint8_t STATUS_IN_ALARM = 0x01;
	static constexpr std::uint8_t STATUS_FAULT = 0x02;
	static constexpr std::uint8_t STATUS_OVERRIDDEN = 0x04;
	static constexpr std::uint8_t STATUS_OUT_OF_SERVICE = 0x08;

	KemObject(int idBnDeviceObject, int instance);
		/// Creates the object of the bn_device_object row with the given instance number.

	// Virtual operations, in slot order.

	virtual void afterConstructMustCall();
		/// Loads the COV flags, the initial present value of value objects and the reliability.
		/// The creator calls it once right after construction.

	virtual bool getValueList(BACnet_Property_Value* list, unsigned int count);
		/// Fills the value list of a COV notification: Present_Value and, with room for two,
		/// Status_Flags. False when COV evaluation is inactive.

	virtual void intrinsicFunction();

	virtual void tickSeconds(unsigned int elapsedSeconds, const Poco::Timestamp& now);
		/// Called on every object as seconds pass.

	virtual BACNET_OBJECT_TYPE getObjectType() const = 0;
		/// Returns the object's BACnet object type.

	virtual int readRangeHandler(BACnet_Read_Range_Data& rr, std::uint8_t* apdu,
		std::vector<ZT::BACnet::DataType::BACnetLogRecord>* records, std::string* text = nullptr);
		/// Encodes the range into apdu or appends the records; -1 when the object has no list to read.

	virtual void handlerResponseRP(int invokeId, const ZT::BACnet::ValueContainer& value);
	virtual void handlerResponseRPM(int invokeId, const std::vector<ZT::BACnet::Client::DataResponseRPM>& values);
	virtual void handlerResponseRR(int invokeId, const ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result& result);
	virtual void handlerResponseSimpleAck(int invokeId, int service);
	virtual void handlerResponseFail(int invokeId, const ZT::BACnet::DataError& error);
	virtual void handlerResponseWhoIs(int invokeId, const ZT::BACnet::Client::DataResponseWhoIs& response);
	virtual void handlerResponseCOV(int invokeId, const ZT::BACnet::Client::DataResponseCOV& response);
		/// Answers to the object's own BACnet client requests, routed by invoke id.

	virtual int descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out,
		std::string* text = nullptr);
		/// Reads a property computed by the object class: here Status_Flags, Property_List and
		/// Reliability. The encoded length, or negative with the error in rp.

	virtual bool descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
		const ZT::BACnet::ValueContainer& value);
		/// Writes a property managed by the object class: here Reliability_Evaluation_Inhibit.

	bool storableValue(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer::DataPropertyInObject& descriptor,
		const ZT::BACnet::ValueContainer& value);
		/// Whether a peer's value may be stored as the property (ZT::BACnet::StoredValueCheck, the check every
		/// writer of a stored property makes; NULL only where it relinquishes a command); the error in wp
		/// when not.

	virtual void commandExternalCovFromPeripheral(const DataApplicationValue& value);
		/// Takes a port value as a command (commandable objects).

	virtual void systemClockChanged(int change);
		/// Called on every object after the system clock was set.

	virtual bool setReliability(std::uint32_t reliability, bool force);
		/// Stores a reliability and the fault flag; true when the status flags changed (a COV
		/// notification was posted).

	virtual bool applyPolarityIfPresent(DataApplicationValue& value) const;
		/// Inverts a binary value when the object has a Polarity of reverse; false here.

	virtual int dbGetPropertyValueInfo(int propertyId, DataPropertyValueInfo& info) const;
		/// 1 with info filled, 0 when the object has no row for the property (and does not serve it
		/// without one).

	virtual bool servedWithoutStoredRow(int propertyId) const;
		/// Whether the object class holds the property itself, so that it is served as the catalogue
		/// describes it also when the object has no stored row of it (idBnDeviceObjectProperty -1).
		/// None here.

	virtual bool dbGetPropertyValue(int idBnDeviceObjectProperty, std::string& text) const;
		/// The stored text of the row ("NULL" for a NULL column); false with an empty text when the
		/// row does not exist.

	virtual const std::vector<int>& dbGetOptionalProperties() const;
	virtual const std::vector<int>& dbGetProprietaryProperties() const;
	void withoutUnreadable(std::vector<int>& properties) const;
		/// Takes out of the list the properties whose stored value did not read at the start.
		/// The object's lists, re-read from the database.

	virtual int readPropertyPresentValue(BACnet_Read_Property_Data& rp, DataApplicationValue* out);
		/// Reads Present_Value from the bound port: the encoded length (0 without a buffer), or
		/// negative with the error in rp.

	void refreshReliability();
		/// Judges Reliability and the fault flag of an object whose Present_Value follows a port as a
		/// read of Present_Value does, without encoding a value: before either is read on its own.

	virtual void afterAllRetrieved();
		/// Called once after every object of every device exists.

	virtual void pulse(int propertyId);
		/// A pulse on a port bound to the property.

	virtual void debounced(int propertyId, const ZT::Peripherals::DataPortValue& value);
		/// A debounced value of a port bound to the property.

	virtual bool decoupledWhileOutOfService() const;
		/// Whether Present_Value leaves its port while Out_Of_Service is TRUE: it takes no value from the
		/// port, and a value written to it stays the object's (input and output objects). False here.

	virtual void outOfServiceChanged(bool outOfService);
		/// Called when Out_Of_Service has changed, whoever stored it; nothing here.

	void storedRowWritten(BACNET_PROPERTY_ID propertyId);
		/// Another writer than the object (the configuration area) stored the property's row: the object takes
		/// the stored value into the state it keeps beside its rows, as after a write to it.

	// Read and write paths.

	int readProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out = nullptr,
		std::string* text = nullptr);
		/// Answers a ReadProperty: the encoded length in rp's buffer, or a negative status with the
		/// error class and code in rp (-2 asks the stack for an abort).

	bool writeProperty(ZT::BACnet::DataWriteProperty& wp);
		/// Answers a WriteProperty; on failure the error is set through wp.errorRef().

	int getPropertyValueEncoded(BACnet_Read_Property_Data& rp, const std::string& text,
		const DataPropertyValueInfo* info = nullptr);
		/// Encodes a property's text (or, with an empty text, its stored value) into rp's buffer.

	void checkForArrayOptionError(int& result, BACnet_Read_Property_Data& rp);
		/// Refuses an array index on a property that is no array.

	bool writePropertyReliabilityEvaluationInhibit(ZT::BACnet::DataWriteProperty& wp,
		const DataPropertyValueInfo& info, const ZT::BACnet::ValueContainer& value);

	// Present value, status and identity.

	DataApplicationValue& getPresentValue();
		/// The cached present value, created on demand. Poco::NotFoundException when the object
		/// keeps no present value.

	bool setPresentValue(const DataApplicationValue& value, bool reportCov, bool command);
		/// Stores a new present value with the COV rule; false when the object keeps none.

	std::uint32_t getCovFlags() const;
		/// The COV_FLAG_ bits of the object.

	void enqueCOV(BACNET_PROPERTY_ID propertyId);
		/// Posts a COV trigger for the object on the BACnet queue.

	void getStatusFlags(ZT::BACnet::DataApplicationValue& value) const;
		/// Status_Flags as an application bit string.

	std::uint8_t getStatusFlagsBits() const;
		/// Status_Flags as bits: in-alarm, fault, overridden, out-of-service from bit 0.

	const Reliability* getReliability() const;
		/// The reliability record; null when the object has no Reliability property.

	unsigned int getObjectIdentifier() const;
		/// Returns the packed object identifier: the object type shifted left by 22, or-ed with the
		/// instance masked to 22 bits.

	int getIdBnDeviceObject() const;
	int getInstance() const;

	bool getObjectName(BACnet_Character_String& name);
		/// Object_Name; false when its text is empty.

	void setParentDeviceObject(KemObjectDevice* pDevice);
		/// Sets the Device object of the device this object belongs to.

	bool isObjectInApduGateway() const;
		/// Whether the parent device lies behind the APDU gateway. Poco::NullValueException without
		/// a parent device.

	static bool isPropertyCommandable(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID propertyId);

	static int dbFindUnreadableStoredValues();
		/// Reads every stored property value (rows without port or app parameter) as the objects take it
		/// and logs each row whose text does not read by its catalogue row: from then on the objects are
		/// served without those properties. The number of such rows.
		/// True only for Present_Value of the commandable object types.

	bool isPropertyCommandable(BACNET_PROPERTY_ID propertyId);
		/// The class-wide rule, and Priority_Array and Relinquish_Default both required or both
		/// optional.

	bool isPresentValueWritable(bool commandable);
		/// True when Out_Of_Service is TRUE, else with commandable whether Present_Value is
		/// commandable.

	void initReliability();
	void dbInitPresentValueAndCOV();
	double getPropertyCovIncrement();

	bool getReadRangeInfo(BACnet_Read_Range_Data& rr, BACnet_RR_Prop_Info& info);
		/// How the property a ReadRange names is read by range; false with the error in rr.

	int readRangeHandlerDirect(BACnet_Read_Range_Data& rr, std::vector<ZT::BACnet::DataType::BACnetLogRecord>& records,
		std::string* text = nullptr);
		/// Appends the object's log records of the range to records.

	// Property storage.

	void getPropertyList(const std::vector<int>** required, const std::vector<int>** optional,
		const std::vector<int>** proprietary);
		/// Each non-null pointer receives a list (ending with -1).

	bool requiredPropertyExist(int propertyId);
	bool optionalPropertyExist(int propertyId);
	bool proprietaryPropertyExist(int propertyId);

	int getPropertyValue(int propertyId, std::string& text, DataPropertyValueInfo* info = nullptr,
		bool honourComputed = false);
		/// The property's value as text: 1 found, 0 computed by the class (honourComputed) or no
		/// stored value, -1 when the object has no row or the source is unusable.

	std::string getPropertyValue(int propertyId, DataPropertyValueInfo* info = nullptr, bool honourComputed = false);
		/// The text of the form above.

	int getPropertyValue(int propertyId, ZT::BACnet::ValueContainer& value, int unused,
		DataPropertyValueInfo* info = nullptr, bool honourComputed = false);
		/// The value parsed into value: 1, or -1 when there is none or it does not parse.

	int setPropertyValue(int propertyId, unsigned int arrayIndex, const std::string& text);
		/// Stores a text, or writes the bound port; 0 when the object has no row.

	bool setPropertyValue(int propertyId, const std::string& text);
		/// The whole value.

	bool setPropertyValue(ZT::BACnet::DataWriteProperty& wp, const ZT::BACnet::ValueContainer& value);
		/// The store step of a WriteProperty.

	bool dbUpdatePropertyValue(const DataPropertyValueInfo& info, unsigned int arrayIndex, const std::string& text);
		/// Writes a stored text, or one element of a stored array.

	int getPhysicalValue(const DataPropertyValueInfo& info, ZT::Peripherals::DataPortValue& value, std::uint32_t* pReliability = nullptr);
		/// Reads the bound port without waiting for its bus (KemDeviceManager::readPortValue): 0 a
		/// current value, 1 a value whose reliability (in pReliability) is not 0, 2 or more no value;
		/// 3 when the property is bound to nothing.

	bool setPhysicalValue(const DataPropertyValueInfo& info, const DataApplicationValue& value, bool doNotPublish);
		/// Writes the bound port (queued, not awaited); false when bound to nothing.

	bool presentValueFitsPort(const DataApplicationValue& value);
		/// Whether the present value, written, fits the register of the port it is bound to
		/// (TulPeripheralManager::rangeOf); true when it is bound to no port.

	void setPresentValueFromPortValue(const ZT::Peripherals::DataPortValue& portValue, BACNET_APPLICATION_TAG tag,
		DataApplicationValue& value) const;
		/// A port value as present value of the tag (state texts, active and inactive texts,
		/// polarity).

	void setPortValueFromPresentValue(const DataApplicationValue& value, ZT::Peripherals::DataPortValue::ValueType portType,
		ZT::Peripherals::DataPortValue& portValue) const;
		/// A present value as port value of the port's type.

	bool applyPolarity(DataApplicationValue& value) const;
		/// Inverts an Enumerated value when Polarity holds a non-zero number.

	bool setPropertyValueFromPerpheralCOV(int propertyId, const ZT::Peripherals::DataPortValue& portValue);
		/// Takes a new value of a port bound to the property.

	static int getMaxCommitTimeoutMilliSec();
		/// The delay of grouped commits after BACnet writes, from bn_device.max_commit_timeout_sec.

	// Typed properties.

	bool getPropBACnetBool(int propertyId);
	bool setPropBACnetBool(int propertyId, bool value);
	unsigned int getPropBACnetUInt(int propertyId);
	bool setPropBACnetUInt(int propertyId, unsigned int value);
	int getPropBACnetInt(int propertyId);
	bool setPropBACnetInt(int propertyId, int value);
	double getPropBACnetReal(int propertyId, bool convert);
	bool setPropBACnetReal(int propertyId, float value);
	double getPropBACnetDouble(int propertyId);
	bool setPropBACnetDouble(int propertyId, double value);
	std::string getPropBACnetCharString(int propertyId);
	bool setPropBACnetCharString(int propertyId, const std::string& value);
	unsigned int getPropBACnetEnum(int propertyId);
		/// All bits set unless the property reads.
	bool setPropBACnetEnum(int propertyId, unsigned int value);
	ZT::BACnet::DataType::BACnetDateTime getPropBACnetDateTime(int propertyId);
	bool setPropBACnetDateTime(int propertyId, const ZT::BACnet::DataType::BACnetDateTime& value);
	ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference getPropBACnetDeviceObjectPropertyReference(int propertyId);
	bool setPropBACnetDeviceObjectPropertyReference(int propertyId,
		const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& value);

	// Class-wide state, reached only from the BACnet server thread.

	static int _idBnDevice;
		/// The bn_device row of the served controller device; -1 until the BACnet server sets it.

	static Poco::NotificationQueue* _pQueueBACnetClient;
		/// The BACnet queue, on which objects post their COV triggers and client requests; null
		/// until the BACnet server sets it.

	static int _maxCommitTimeoutMilliSec;
		/// -1 until read.

	static int _dbStatementUseCnt;
		/// Objects alive; the first creates the shared statements, the last deletes them.

	static Poco::Data::Statement* _pDbStatementUpdatePropertyValue;
	static sqlite3_stmt* _pDbStatementGetPropertyValue;
	static sqlite3* _pDbStatementGetPropertyValueConnection;
		/// The stored-value read, prepared on first use on the connection it names.
	static Poco::AutoPtr<Poco::Data::SessionImpl> _pStoredValuesSession;
	static sqlite3* _storedValuesSessionConnection;
		/// The session (pDB) that the stored-value read asked for its connection last, and that
		/// connection; null until the first read and after the last object alive is gone.
	static bool _storedValuesCacheable;
		/// The connection of the stored-value read holds its database exclusively (locking mode
		/// EXCLUSIVE, as the daemon opens it): no other connection can change the file.
	static std::int64_t _storedValuesVersion;
	static std::unordered_map<int, std::pair<bool, std::string>> _storedValues;
		/// Stored values (found, text) by bn_device_object_property key, read outside any open
		/// transaction while the connection's count of changed rows was _storedValuesVersion; used
		/// and changed only under the connection's lock.
	static DataGPV _gpv;
	static std::unordered_map<std::int64_t, DataPropertyValueInfo> _propValueInfos;
		/// Property metadata by (object row id << 32 | property id). The object set's rows do not
		/// change while its objects live; the last object alive clears it.
	static std::unordered_set<std::int64_t> _propValueInfosMissing;
		/// The keys of _propValueInfos that have no property row; cleared with it.
	static std::unordered_set<std::int64_t> _unreadableStoredValues;
		/// (object row id << 32 | property id) of the stored values that did not read at the start.

protected:
	~KemObject() override;

	KemObjectDevice* _pParentDeviceObject;
		/// The Device object of the device this object belongs to; null until the device manager
		/// sets it. Not owned.

	int _idBnDeviceObject;
		/// The key of the object's bn_device_object row.

	int _instance;
		/// The object instance number (22 bits used).

	mutable DataProperties _properties;

	DataPresentValue* _pPresentValue;
		/// Owned; null until first needed.

	std::uint8_t _statusFlags;

	std::uint32_t _covFlags;

	double _covIncrement;

	Reliability* _pReliability;
		/// Owned; null when the object has no Reliability property.

	int encodeValue(BACnet_Read_Property_Data& rp, const ZT::BACnet::DataApplicationValue& value,
		ZT::BACnet::ValueContainer* out);
		/// Encodes one application value into rp's buffer and copies it to out when given: the
		/// length (0 without a buffer), or BACNET_STATUS_ABORT when it does not fit.

	int copyEncoded(BACnet_Read_Property_Data& rp, const std::uint8_t* encoded, int length);
		/// Copies an encoded value into rp's buffer: the length, or BACNET_STATUS_ABORT with the
		/// error set when it does not fit.

	ZT::BACnet::ValueContainer propertyContainer(int propertyId);
		/// The property's value in a container (empty when it has none).

	bool storePropertyValue(int propertyId, const ZT::BACnet::DataApplicationValue& value);
		/// Stores the value's text form as the property's value.

	int readPresentValueInto(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out);
		/// readPropertyPresentValue(), with the value copied to out when given.

	DataApplicationValue storedPresentValue(const DataPropertyValueInfo& info) const;
		/// The value the Present_Value row (info) stores, in its tag; NULL for a stored NULL.

	bool readStoredBool(int propertyId, bool& value);
		/// A Boolean property's value; false when the object has none or it holds no Boolean.

	bool updateOutOfServiceFlag();
		/// Sets the out-of-service bit of the status flags from the stored Out_Of_Service (clear when
		/// the object has none); returns whether the bit changed.

	bool followOutOfService();
		/// updateOutOfServiceFlag(), and on a change everything that follows Out_Of_Service: the
		/// writability of Present_Value, a COV notification of the status flags, outOfServiceChanged().
		/// Whoever stored it, the object is out of service from its next use on. True on a change.

	bool isOutOfService() const;
		/// The out-of-service bit of the status flags.

	virtual void afterPropertyWritten(BACNET_PROPERTY_ID propertyId);
		/// Brings the object's state in line with a property a write (or another writer of its row, see
		/// storedRowWritten()) has just stored.

	bool hasPropertyRow(int propertyId) const;
		/// Whether the object has a row for the property.

	std::vector<std::string> getStateTexts() const;
		/// State_Text split at "|", each text trimmed.

	bool _presentValueFromOwnState;
		/// Whether a read of Present_Value, when that property is bound to no port, app property or
		/// gateway, is made of nothing but the object's own state and its stored rows (the input,
		/// output and value objects): its answers may then be kept in KemPresentValueCache.

	void dropKeptPresentValue();
		/// Forgets the answer kept in KemPresentValueCache for this object, before anything a read of
		/// Present_Value is made of changes.

	static Poco::Data::Statement& sharedStatement(Poco::Data::Statement*& pStatement);
		/// One of the shared statements, made on the main database at its first use.

	struct StoredPropertyRow
		/// A property of an object as its stored row describes it.
	{
		int propertyId;
		DataGPV info;
		bool repeated;
			/// A second row describes the same property.
	};

	static std::unordered_map<int, std::vector<StoredPropertyRow>>* _pStartRows;
		/// The rows of each object looked up while a StartRows lives, by its bn_device_object key; null
		/// otherwise.

	static std::size_t storedPropertyInfo();
		/// The description of the property of the object that _gpv names by its stored row into _gpv: from
		/// the object's rows while a StartRows lives, else with PROPERTY_ROW_INFO; the rows read (0 or 1).
		/// Throws Poco::Data::ExtractException when a second row describes the same property.

	static std::size_t selectPropertyInfo(const char* query);
		/// Reads the description of the property of the object that _gpv names into _gpv with the
		/// query, kept prepared by the main database's session; the rows read (0 or 1). Throws
		/// Poco::Data::ExtractException when a second row describes the same property.

private:
	int readPropertyAnswer(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, std::string* text);
		/// The answer of readProperty().

	bool mayKeepPresentValue(const BACnet_Read_Property_Data& rp);
		/// Whether the answer to rp may be kept in KemPresentValueCache (see _presentValueFromOwnState).

	static sqlite3* storedValuesConnection();
		/// The connection of pDB that stored values are read from.

	bool _presentValueKept;
		/// Whether KemPresentValueCache may hold an answer of this object, under _presentValueKey.
	std::uint64_t _presentValueKey;

	KemObject(const KemObject&) = delete;
	KemObject& operator=(const KemObject&) = delete;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObject_INCLUDED
