//
// ValueContainerTypedViews.cpp
//
// The typed views of the value container: encoding, markup, display text and merge of the held values as
// their own class, instantiated for the classes the container dispatches to.
//

#include "ZT_BACnet/ValueContainer.h"

#include "ValueContainerCoverage.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/OctetBuffer.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace ZT {
namespace BACnet {

namespace {

// One APDU: the most any single encoding may take.
const unsigned int MAX_APDU_OCTETS = 1476;

using ValueContainerCoverage::Coverage;
using ValueContainerCoverage::TrendLogLastUploaded;

// Serves every class whose getString() takes just the target text, so that getTypedString() can
// call displayText() without knowing T.
template <class T>
std::string& displayText(const T& value, std::string& text)
{
	return value.getString(text);
}

// A plain function is preferred to the template on an equal match, so address bindings come here
// and get the second argument that their getString() needs for display.
std::string& displayText(const DataType::BACnetAddressBinding& value, std::string& text)
{
	return value.getString(text, true);
}

// Only writes a line to standard output; the caller still has to signal the failure through its
// own result.
void reportFailure(const char* operation)
{
	std::cout << Utility::LogHelper::timeStamp(false) << " ValueContainer::" << operation << " failure" << std::endl;
}

} // namespace


// Gives the number of octets written. A single value is encoded straight into apdu and its
// encode() result returned; a list is written element after element, so apdu needs room for up to
// MAX_APDU_OCTETS. An empty list gives 0, as does one that does not fit.
template <class T>
int ValueContainer::encodeT(unsigned char* apdu) const
{
	if (_descriptor.structure == 0)
	{
		T value;
		return getValue(value).encode(apdu);
	}

	std::vector<T> values;
	getValues(values);
	// An element's length is known only once it is encoded, so it is encoded here first and copied
	// when it is known to fit. Encoding into apdu directly could write past the limit before the
	// check.
	unsigned char scratch[MAX_APDU_OCTETS];
	unsigned int total = 0;
	for (const T& value : values)
	{
		const int length = value.encode(scratch);
		if (length <= 0)
			return length;
		// With 1470 octets written, an element of 6 still fits (1476), while one of 10 would make
		// 1480 and ends the encoding. The earlier elements are then already in apdu, and the
		// result 0 tells the caller not to use them.
		if (total + static_cast<unsigned int>(length) > MAX_APDU_OCTETS)
		{
			reportFailure("encodeT()");
			return 0;
		}
		std::memcpy(apdu + total, scratch, static_cast<std::size_t>(length));
		total += static_cast<unsigned int>(length);
	}
	return static_cast<int>(total);
}


// Replaces the buffer's content and leaves its size equal to the octets encoded, or 0 on failure.
// The result keeps the failing encode() value, so a caller such as getText() tests it for <= 0.
template <class T>
int ValueContainer::encode2T(Utility::OctetBuffer& buffer) const
{
	if (_descriptor.structure == 0)
	{
		T value;
		getValue(value);
		// encode() gets a bare pointer and cannot grow the buffer, so the room must be there
		// before the call. The resize after it cuts the buffer back to what was written.
		if (buffer.size() < MAX_APDU_OCTETS)
			buffer.resize(MAX_APDU_OCTETS, false);
		const int length = value.encode(buffer.begin());
		buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
		return length;
	}

	buffer.setCapacity(MAX_APDU_OCTETS, false);
	buffer.resize(0);
	Utility::OctetBuffer scratch(MAX_APDU_OCTETS);
	std::vector<T> values;
	getValues(values);
	for (const T& value : values)
	{
		const int length = value.encode(scratch.begin());
		if (length <= 0)
		{
			reportFailure("encode2T()");
			// Drops the elements already appended, so that a list cut short is not taken for a
			// complete encoding.
			buffer.resize(0);
			return length;
		}
		buffer.append(scratch.begin(), static_cast<std::size_t>(length));
	}
	return static_cast<int>(buffer.size());
}


// Writes the held values through their own markup(). An empty list writes nothing at all.
template <class T>
void ValueContainer::markupT(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	if (_descriptor.structure == 0)
	{
		T value;
		getValue(value).markup(factory, name, array);
		return;
	}

	std::vector<T> values;
	getValues(values);
	const bool list = values.size() >= 2;
	if (list)
		factory.markup(WS::MarkupFactory::BASE_LIST, name, false, array, BACNET_DT_NULL);
	// The members of a List are named by position, counted from 1: three values become "1", "2"
	// and "3".
	for (std::size_t i = 0; i < values.size(); ++i)
		values[i].markup(factory, std::to_string(i + 1), array);
	// Must be tied to the same condition as the opening above; an unmatched close would end markup
	// that the caller opened.
	if (list)
		factory.closeOpenMarkup();
}


// Replaces text with the display text of the held values. The separator stands only between
// elements, so a single value does not use it and an empty list gives an empty text.
template <class T>
std::string& ValueContainer::getTypedString(std::string& text, const std::string& separator) const
{
	if (_descriptor.structure == 0)
	{
		T value;
		return displayText(getValue(value), text);
	}

	std::vector<T> values;
	getValues(values);
	text.clear();
	// Each element is rendered apart from text, which already holds the elements joined so far.
	std::string element;
	for (std::size_t i = 0; i < values.size(); ++i)
	{
		if (i > 0)
			text += separator;
		text += displayText(values[i], element);
	}
	return text;
}


// Lays the elements of other over this container's from index start, overwriting what is there and
// appending the rest. Target A, B, C with source X, Y and start 2 becomes A, B, X, Y.
template <class T>
bool ValueContainer::mergeT(const ValueContainer& other, unsigned int start)
{
	// T was chosen from this container's type alone, so other may be read as T only when its
	// descriptor agrees.
	if (_descriptor.type != other._descriptor.type || _descriptor.tag != other._descriptor.tag)
		return false;

	std::vector<T> source;
	if (other._descriptor.structure != 0)
	{
		other.getValues(source);
	}
	else
	{
		// A single value on either side is treated as a list of one, so the merge below needs only
		// one form. A single target thus accepts start 0 (replace) or 1 (append).
		source.emplace_back();
		other.getValue(source.back());
	}
	std::vector<T> target;
	if (_descriptor.structure != 0)
	{
		getValues(target);
	}
	else
	{
		target.emplace_back();
		getValue(target.back());
	}
	// start equal to the size appends; anything larger would leave a gap. Only local copies have
	// been filled so far, so a refusal leaves the container as it was.
	if (start > target.size())
		return false;

	for (std::size_t i = 0; i < source.size(); ++i)
	{
		const std::size_t position = start + i;
		if (position < target.size())
			target[position] = source[i];
		else
			target.push_back(source[i]);
	}
	// Reached when both lists are empty; front() below needs at least one element.
	if (target.empty())
		return true;

	if constexpr (std::is_same<T, DataApplicationValue>::value)
	{
		// The copied elements may still carry links from the lists they came from. They are
		// cleared and set anew only now, because a push_back() can move the elements and leave
		// earlier links dangling.
		for (DataApplicationValue& value : target)
			value.next = nullptr;
		setApplicationValueLinks(target);
		// A copy is passed because setApplicationValue() works on this same container: a change it
		// makes to _descriptor must not alter the argument it is reading.
		const DataPropertyInObject descriptor(_descriptor);
		setApplicationValue(target.front(), &descriptor);
	}
	else
	{
		storeElements(target);
		_descriptor.type = target.front().getBACnetDataType();
	}
	return true;
}


// Gives false when the two values cannot be combined, and throws when the held type has no merge,
// as for BACnetDeviceObjectReference.
bool ValueContainer::merge(const ValueContainer& other, unsigned int position)
{
	if (isPrimitive())
		return mergeT<DataApplicationValue>(other, position);

	bool merged = false;
	// Two results are kept apart: visit() returns whether the type supports merging, and merged
	// holds whether this merge succeeded.
	const bool covered = ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
		using T = typename decltype(c)::Type;
		if constexpr (Coverage<T>::merge)
			merged = mergeT<T>(other, position);
		return Coverage<T>::merge;
	});
	if (!covered)
		throw Poco::NotImplementedException("ValueContainer::merge()");
	return merged;
}


// The classes each view serves.
template int ValueContainer::encodeT<DataApplicationValue>(unsigned char*) const;
// The template bodies are in this file but encode() and its siblings call them from
// ValueContainerCodec.cpp, so each class needs its instantiation here. The lines must follow the
// Coverage flags: a flag set to true without its line fails at link time.
template int ValueContainer::encodeT<DataType::BACnetAddressBinding>(unsigned char*) const;
template int ValueContainer::encodeT<DataType::BACnetDateTime>(unsigned char*) const;
template int ValueContainer::encodeT<DataType::BACnetDeviceObjectPropertyReference>(unsigned char*) const;
template int ValueContainer::encodeT<DataType::BACnetDeviceObjectReference>(unsigned char*) const;
template int ValueContainer::encodeT<DataType::BACnetLogRecord>(unsigned char*) const;
template int ValueContainer::encodeT<DataType::BACnetObjectPropertyReference>(unsigned char*) const;
// TrendLogLastUploaded is absent because its encode flag is false; it has encode2T() only.
template int ValueContainer::encodeT<DataType::BACnetRecipient>(unsigned char*) const;

template int ValueContainer::encode2T<DataApplicationValue>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetAddressBinding>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetDateTime>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetDeviceObjectPropertyReference>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetDeviceObjectReference>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetLogRecord>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetObjectPropertyReference>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<DataType::BACnetRecipient>(Utility::OctetBuffer&) const;
template int ValueContainer::encode2T<TrendLogLastUploaded>(Utility::OctetBuffer&) const;

// DataApplicationValue has no line here, as markup() writes primitives itself, and
// BACnetDeviceObjectReference has none because its markup flag is false.
template void ValueContainer::markupT<DataType::BACnetAddressBinding>(WS::MarkupFactory&, const std::string&, bool) const;
template void ValueContainer::markupT<DataType::BACnetDateTime>(WS::MarkupFactory&, const std::string&, bool) const;
template void ValueContainer::markupT<DataType::BACnetDeviceObjectPropertyReference>(WS::MarkupFactory&,
	const std::string&, bool) const;
template void ValueContainer::markupT<DataType::BACnetLogRecord>(WS::MarkupFactory&, const std::string&, bool) const;
template void ValueContainer::markupT<DataType::BACnetObjectPropertyReference>(WS::MarkupFactory&, const std::string&,
	bool) const;
template void ValueContainer::markupT<DataType::BACnetRecipient>(WS::MarkupFactory&, const std::string&, bool) const;
template void ValueContainer::markupT<TrendLogLastUploaded>(WS::MarkupFactory&, const std::string&, bool) const;

template std::string& ValueContainer::getTypedString<DataType::BACnetAddressBinding>(std::string&,
	const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetDateTime>(std::string&, const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetDeviceObjectReference>(std::string&,
	const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetDeviceObjectPropertyReference>(std::string&,
	const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetLogRecord>(std::string&, const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetObjectPropertyReference>(std::string&,
	const std::string&) const;
template std::string& ValueContainer::getTypedString<DataType::BACnetRecipient>(std::string&, const std::string&) const;
template std::string& ValueContainer::getTypedString<TrendLogLastUploaded>(std::string&, const std::string&) const;

template bool ValueContainer::mergeT<DataApplicationValue>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetAddressBinding>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetDateTime>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetDeviceObjectPropertyReference>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetLogRecord>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetObjectPropertyReference>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<DataType::BACnetRecipient>(const ValueContainer&, unsigned int);
template bool ValueContainer::mergeT<TrendLogLastUploaded>(const ValueContainer&, unsigned int);

#define ZT_VALUE_CONTAINER_INSTANTIATE(TYPE) \
	template int ValueContainer::encodeT<DataType::BACnetProductionOf<TYPE>>(unsigned char*) const; \
	template int ValueContainer::encode2T<DataType::BACnetProductionOf<TYPE>>(Utility::OctetBuffer&) const; \
	template void ValueContainer::markupT<DataType::BACnetProductionOf<TYPE>>(WS::MarkupFactory&, \
		const std::string&, bool) const; \
	template std::string& ValueContainer::getTypedString<DataType::BACnetProductionOf<TYPE>>(std::string&, \
		const std::string&) const; \
	template bool ValueContainer::mergeT<DataType::BACnetProductionOf<TYPE>>(const ValueContainer&, unsigned int);
// The production classes have every Coverage flag set, so each type gets all five views. The list
// also generates the cases of visit(), so a type added there is dispatched and instantiated
// together.
ZT_VALUE_CONTAINER_PRODUCTIONS(ZT_VALUE_CONTAINER_INSTANTIATE)
#undef ZT_VALUE_CONTAINER_INSTANTIATE


} } // namespace ZT::BACnet
