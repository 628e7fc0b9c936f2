//
// ValueContainer.h
//
// Any BACnet property value with the descriptor that says what it is.
//

#ifndef ZT_BACnet_ValueContainer_INCLUDED
#define ZT_BACnet_ValueContainer_INCLUDED

#include "ZT_BACnet/BACnetDataType.h"
#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataErrorRef.h"

#include <bacnet-stack/enums.h>

#include <Poco/Any.h>
#include <Poco/Exception.h>
#include <Poco/HashMap.h>
#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace ZT {
namespace Utility {
class OctetBuffer;
}
namespace BACnet {

class DataWriteProperty;

namespace WS {
class MarkupFactory;
}

class ValueContainer
	/// Carries any BACnet property value through the system: from the protocol stack to the server's
	/// objects, from the client to the threads that asked for a read, between the apps, the web service and
	/// the configuration database.
	///
	/// A container holds a descriptor (data type, application tag, single value or list, ...) and the value
	/// in a Poco::Any: one DataApplicationValue, a std::vector of them, one constructed value (a
	/// DataType::BACnetComplex) or a std::vector of constructed values of one class:
	///
	///   type 0                                  one NULL DataApplicationValue (after init())
	///   tag not NULL, structure 0               one DataApplicationValue
	///   tag not NULL, structure not 0           std::vector<DataApplicationValue>
	///   tag NULL, constructed type, structure 0 one value of the type's class
	///   tag NULL, constructed type, structure 1 std::vector of the type's class
	///
	/// Elements of a stored vector of application values are not linked; whatever hands a list to the stack
	/// links its own copy first (setApplicationValueLinks()).
	///
	/// The descriptor of a property comes from table bn_properties_in_object through a process-wide cache.
	/// Containers are not synchronised: one belongs to one thread at a time and crosses threads by copy.
	///
	/// Stored text form (column value of bn_device_object_property and the apps' values; getText/setText):
	/// "NULL" for NULL, a single primitive as its application-value text, a list of primitives as the texts
	/// joined by "|", a constructed value or list of them as the upper-case hexadecimal of its encoding.
{
public:
	struct DataPropertyInObject
		/// The descriptor of a property value, as a row of bn_properties_in_object gives it.
	{
		DataPropertyInObject();
			/// Type 0, tag NULL, structure 0, emptyAllowed true, managedInternally -1.

		void init();
			/// Back to the defaults.

		BACnetDataType type;
			/// The data type; 0 when unknown or NULL.
		BACNET_APPLICATION_TAG tag;
			/// The application tag of the primitives; NULL for a constructed type.
		int32_t structure;
			/// 0 a single value, 1 a BACnetARRAY, 2 a BACnetLIST. Anything but 0 is held as a list; only 1
			/// enables the array-index handling of decode().
		bool emptyAllowed;
			/// Whether an empty (NULL) value, or an empty character string, is acceptable.
		int32_t managedInternally;
			/// Column managed_internally of the row (0 no, 1 read, 2 write, 3 both, 4 not implemented),
			/// -1 when no row was read.
	};

	ValueContainer();
		/// Creates a NULL container with the default descriptor.

	ValueContainer(const DataApplicationValue& value);
		/// Creates a container holding value (or the chain that starts with it), see
		/// setApplicationValue() without descriptor.

	ValueContainer(const ValueContainer& other) = default;
	ValueContainer& operator = (const ValueContainer& other) = default;
		/// Copies the descriptor and the held value.

	~ValueContainer();

	void init();
		/// Descriptor to the defaults, value to a new NULL application value.

	const DataPropertyInObject& getDescriptor() const;
		/// The descriptor.

	DataPropertyInObject& getDescriptor();
		/// The descriptor, for callers that set it before decode().

	BACnetDataType getType() const;
	BACNET_APPLICATION_TAG getTag() const;
	int32_t getStructure() const;
	bool isPrimitive() const;
		/// Whether the value is primitive: the tag is not NULL or the type is 0.

	static bool getValueTypeAndStructure(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property,
		DataPropertyInObject& out);
		/// Fills out with the descriptor of that property of that object type, from the cache or from
		/// bn_properties_in_object on pDB. False, with out unchanged, for an object type from 1024, a
		/// property from 4194304, a missing row or a row whose data type is 0 or less (nothing is cached
		/// then). Database exceptions pass to the caller.

	// Typed getters: the held value must be one application value (else Poco::BadCastException) of the
	// getter's tag (else the application value's Poco assertion).
	bool getBool() const;
	unsigned int getUInt() const;
	int getInt() const;
	unsigned int getEnum() const;
		/// ENUMERATED or Unsigned.
	DataType::Date& getDate(DataType::Date& value) const;
	DataType::Time& getTime(DataType::Time& value) const;
	DataType::ObjectIdentifier getObjectIdentifier() const;
	float getReal(bool convert) const;
	double getDouble() const;
	DataType::OctetString& getOctetString(DataType::OctetString& value) const;
	std::string& getCharString(std::string& value) const;
	DataType::BitString& getBitString(DataType::BitString& value) const;

	// Typed setters: a single primitive whose type and tag are the setter's tag; emptyAllowed and
	// managedInternally keep their values.
	void setBool(bool value);
	void setUInt(unsigned int value);
	void setInt(int value);
	void setReal(float value);
	void setDouble(double value);
	void setOctetString(const DataType::OctetString& value);
	void setCharString(const std::string& value);
	void setBitString(const DataType::BitString& value);
	void setEnum(unsigned int value);
	void setDate(const DataType::Date& value);
	void setTime(const DataType::Time& value);
	void setObjectIdentifier(DataType::ObjectIdentifier value);

	void setApplicationValue(const DataApplicationValue& value, const DataPropertyInObject* descriptor);
		/// Stores value, or the chain that starts with it, as the descriptor (if any) says. A chain for a
		/// constructed type is built into values of that type. A single value of another tag than a
		/// constructed descriptor expects (a remote device answering with another type) is kept under its
		/// own tag. The chain must be made of application values (linked with setApplicationValueLinks());
		/// a chain that the stack decoded enters through setStackValue() only.

	void setStackValue(const BACnet_Application_Data_Value* first, const DataPropertyInObject* descriptor);
		/// Stores a property value that a stack decoder produced as a chain of its own records (the value of
		/// a ReadProperty or ReadPropertyMultiple acknowledgement, the value slots of a COV notification):
		/// the chain is copied into application values of the container's own (DataApplicationValue::
		/// copyStackChain()), which are then stored as setApplicationValue() stores a chain. A null first
		/// (no value) leaves the container NULL.

	void setReadValue(const unsigned char* octets, int length, int arrayIndex, const BACnet_Application_Data_Value* first,
		const DataPropertyInObject* descriptor);
		/// Stores the value of a read acknowledgement: its octets (the property value without its enclosing tag)
		/// and the stack's chain of them. The chain holds a constructed value's primitives in a row, without the
		/// tags that end its parts (where each day of a weekly schedule ends, an empty list inside a value), so a
		/// value of a type held as its encoding (but the any type, one tagged item) is decoded from the octets
		/// when they are all of the descriptor's type; any other value is stored from the chain as
		/// setStackValue() does. arrayIndex is the read's (-1 for the whole property).

	bool trySetConstructedValue(const DataApplicationValue& value, const DataPropertyInObject& descriptor);
		/// Builds constructed values of descriptor.type from the chain that starts with value. False, with
		/// nothing changed, for a type that is not built from chains and for a chain whose values do not
		/// make values of the type (the type's chain constructor refuses them).

	template <class T>
	void setValue(const T& value, const DataPropertyInObject* descriptor);
		/// Stores a value built by the caller: an application value as setApplicationValue(), a
		/// constructed value alone (structure 0, type its data type; tag, emptyAllowed and
		/// managedInternally stay).

	template <class T>
	void setValue(const std::vector<T>& values, const DataPropertyInObject* descriptor);
		/// Stores a list built by the caller; an empty list changes nothing. Application values are
		/// linked and stored as setApplicationValue() does; constructed values are stored alone
		/// (one) or as a vector (structure 1), type their data type.

	void setApplicationValueLinks(std::vector<DataApplicationValue>& values) const;
		/// Links every element but the last to the element after it.

	std::vector<DataApplicationValue>& getBACnetPrimitives(std::vector<DataApplicationValue>& out) const;
		/// Replaces out with the held primitives as a flat, linked list and returns it.
		/// Poco::BadCastException for a constructed value.

	bool setStrings(BACnetDataType type, BACNET_APPLICATION_TAG tag, const std::vector<std::string>& texts,
		bool emptyIsNull);
		/// Sets the container from one text per element (two or more texts make a list). Constructed
		/// types: 1026 (date-time text) and 1028 (hexadecimal) from the first text; false and NULL for
		/// any other constructed type or a text that does not read.

	bool getStrings(std::vector<std::string>& out, DataWriteProperty& writeProperty) const;
		/// Appends the text of a single value to out; true when one was appended. For a type without text
		/// form sets the record's error to PROPERTY / INVALID_DATA_TYPE and returns false. Throws
		/// Poco::NotImplementedException for a list.

	Poco::Timestamp getLastTimeStamp() const;
		/// The time stamp of the (last) log record held; 0 for every other content.

	// Wire codec, markup and texts.

	int decode(const unsigned char* apdu, int apduLen, unsigned int maxElements, BACNET_OBJECT_TYPE objectType,
		BACNET_PROPERTY_ID property, int arrayIndex, DataErrorRef& error);
		/// Decodes with the property's descriptor; -1, container and error untouched, when there is none.

	int decode(const unsigned char* apdu, int apduLen, unsigned int maxElements,
		const DataPropertyInObject& descriptor, int arrayIndex, DataErrorRef& error);
		/// Copies the descriptor into the container, then decodes with it.

	int decode(const unsigned char* apdu, int apduLen, unsigned int maxElements, int arrayIndex,
		DataErrorRef& error);
		/// Decodes the value octets of a service (ReadProperty/ReadRange acknowledgement, WriteProperty
		/// request, COV notification) with the container's own descriptor. maxElements limits the
		/// elements read (0: no limit); arrayIndex is the request's array index (-1 for the whole
		/// property). Returns the octets consumed, or a negative number with error filled; the held value
		/// is then unchanged.

	int encode(unsigned char* apdu) const;
		/// Writes the value application-tagged (a list element by element) at apdu, which has room for
		/// 1476 octets. Returns the octets written, 0 or less on failure.

	int encode2(ZT::Utility::OctetBuffer& out) const;
		/// The same into out (which must own its storage), sized to what was written.

	int encodeContext(unsigned char* apdu, unsigned char tag) const;
		/// Not available: throws Poco::NotImplementedException.

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array, BACnetDataType dataType) const;
		/// Writes the value as CSML; dataType lets the writer name enumeration and bit-string values. Held
		/// primitives are written as such (a list as a List of them), whatever the descriptor says.

	std::string& getString(std::string& out, const std::string& separator, bool asPrimitives) const;
		/// The display text, for logs, console output, report cells and upload documents: the held
		/// primitives' texts (a list joined by separator), or the constructed values' own texts (their
		/// encoding for a type without one). What is shown follows the held form, whatever asPrimitives
		/// and the descriptor say, so that no value a remote device sent makes it throw.

	std::string& getText(std::string& out) const;
		/// The stored text form. The elements of a list are joined by "|", each escaped with
		/// escapeListElement() so that an element may hold "|" itself.

	static std::string escapeListElement(const std::string& element);
		/// The element as a list's stored text holds it: "\" before every "|" and every "\".
		/// setText() resolves these escapes; a "\" before any other character stays as it is, so
		/// texts stored before elements were escaped read unchanged unless they hold "\|" or "\\".

	static std::string storedCharacterString(const std::string& text);
		/// The stored text form of one CharacterString, as getText() writes it: escaped as a list's element
		/// when it holds a "|" or "\\", as it is otherwise. Every store of a text goes through it, so that
		/// setText() reads the one text back and not a list.

	static std::string storedElement(const std::string& text);
		/// The one value a stored text holds, as setText() reads it (trimmed, its escapes resolved), for a
		/// reader that takes a single primitive from it; a text without separator or escape, and one of
		/// several elements, as it is.

	bool setText(BACnetDataType type, BACNET_APPLICATION_TAG tag, const std::string& text, bool emptyIsNull);
		/// Reads the stored text form for a property of that data type and tag; true on success.

	static std::vector<std::string> listElements(const std::string& text);
		/// The elements of a stored text as setText() reads them: split at each "|" without escape, trimmed,
		/// escapes resolved (one element for a text without separator).

	static bool readsAsStored(const DataPropertyInObject& descriptor, const std::string& text, std::string& reason);
		/// Whether the server takes text as the stored value of a property of that descriptor: NULL (or
		/// empty) only where the descriptor allows an empty value, the object manages the value itself or
		/// the value is constructed (it reads as an empty value),
		/// one value where the descriptor names a single one, every element read by setText() as its tag,
		/// a constructed value's encoding decoded to its last octet. reason tells why not.

	// Typed views: T is DataApplicationValue or a constructed type.

	template <class T>
	T& getValue(T& value) const;
		/// Copies the held single T into value. Poco::BadCastException when something else is held.

	template <class T>
	std::vector<T>& getValues(std::vector<T>& values) const;
		/// Copies all held values into values (a single value as a list of one).

	template <class T>
	int encodeT(unsigned char* apdu) const;
		/// Encodes the held T values at apdu (room for 1476 octets); the length, or 0 or less.

	template <class T>
	int encode2T(ZT::Utility::OctetBuffer& buffer) const;
		/// Encodes the held T values into buffer (owning its storage); the length, or 0 or less with
		/// buffer emptied.

	using ElementMarkup = std::function<void(WS::MarkupFactory& factory, const std::string& name, bool array)>;
		/// Writes one held value as CSML under name.

	std::vector<ElementMarkup> getConstructedMarkups() const;
		/// The held constructed values, one writer each (a single value as a list of one), for a caller that
		/// writes a list's or an array's elements itself; empty when the container holds primitives or nothing,
		/// or values without a markup of their own.

	template <class T>
	void markupT(WS::MarkupFactory& factory, const std::string& name, bool array) const;
		/// Writes the held T values as CSML: a single value on its own, two or more in a List.

	template <class T>
	std::string& getTypedString(std::string& text, const std::string& separator) const;
		/// The display texts of the held T values joined by separator.

	template <class T>
	bool mergeT(const ValueContainer& other, unsigned int start);
		/// Writes the other container's values over this one's from position start on (appending past
		/// the end). False, nothing changed, for another type or tag or a start past the end.

	bool merge(const ValueContainer& other, unsigned int position);
		/// Writes array elements received for one position into the whole array held here, as mergeT()
		/// of the held type. Poco::NotImplementedException for a type that cannot merge.

private:
	template <class T>
	const T& held() const;
		/// The held value as a T; Poco::BadCastException "Failed to convert between Any types" else.

	template <class T>
	void storeElements(const std::vector<T>& elements);
		/// Holds one element alone (structure 0), any other number as a list (structure 1 unless it
		/// already says list).

	void storeChain(const DataApplicationValue& value);
	template <class T, class... Args>
	bool buildFromChain(const DataApplicationValue& value, const DataPropertyInObject& descriptor, Args... args);
		/// Takes the descriptor and builds values of T with their chain constructor (args follow the chain
		/// arguments). True.

	DataPropertyInObject _descriptor;
	Poco::Any _value;

	static Poco::HashMap<unsigned int, DataPropertyInObject> _propertiesInObjects;
	static Poco::FastMutex _mutexPropertiesInObjects;
};


//
// inlines
//
inline const ValueContainer::DataPropertyInObject& ValueContainer::getDescriptor() const
{
	return _descriptor;
}


inline ValueContainer::DataPropertyInObject& ValueContainer::getDescriptor()
{
	return _descriptor;
}


inline BACnetDataType ValueContainer::getType() const
{
	return _descriptor.type;
}


inline BACNET_APPLICATION_TAG ValueContainer::getTag() const
{
	return _descriptor.tag;
}


inline int32_t ValueContainer::getStructure() const
{
	return _descriptor.structure;
}


inline bool ValueContainer::isPrimitive() const
{
	return _descriptor.tag != BACNET_APPLICATION_TAG_NULL || _descriptor.type == BACNET_DT_NULL;
}


template <class T>
const T& ValueContainer::held() const
{
	const T* value = Poco::AnyCast<T>(&_value);
	if (!value)
		throw Poco::BadCastException("Failed to convert between Any types");
	return *value;
}


template <class T>
T& ValueContainer::getValue(T& value) const
{
	value = held<T>();
	return value;
}


template <class T>
std::vector<T>& ValueContainer::getValues(std::vector<T>& values) const
{
	if (isPrimitive())
	{
		if constexpr (std::is_same<T, DataApplicationValue>::value)
			return getBACnetPrimitives(values);
		else
			throw Poco::BadCastException("Failed to convert between Any types");
	}
	else if (_descriptor.structure != 0)
	{
		values = held<std::vector<T>>();
	}
	else
	{
		const T& single = held<T>();
		values.clear();
		values.push_back(single);
	}
	return values;
}


template <class T>
void ValueContainer::storeElements(const std::vector<T>& elements)
{
	if (elements.size() == 1)
	{
		_descriptor.structure = 0;
		_value = elements.front();
	}
	else
	{
		if (_descriptor.structure == 0)
			_descriptor.structure = 1;
		_value = elements;
	}
}


template <class T>
void ValueContainer::setValue(const T& value, const DataPropertyInObject* descriptor)
{
	if constexpr (std::is_same<T, DataApplicationValue>::value)
	{
		setApplicationValue(value, descriptor);
	}
	else
	{
		_descriptor.structure = 0;
		_value = value;
		_descriptor.type = value.getBACnetDataType();
	}
}


template <class T>
void ValueContainer::setValue(const std::vector<T>& values, const DataPropertyInObject* descriptor)
{
	if (values.empty())
		return;
	if constexpr (std::is_same<T, DataApplicationValue>::value)
	{
		std::vector<DataApplicationValue> linked(values);
		setApplicationValueLinks(linked);
		linked.back().next = nullptr;
		setApplicationValue(linked.front(), descriptor);
	}
	else
	{
		storeElements(values);
		_descriptor.type = values.front().getBACnetDataType();
	}
}


} } // namespace ZT::BACnet

#endif // ZT_BACnet_ValueContainer_INCLUDED
