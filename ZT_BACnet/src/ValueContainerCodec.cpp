//
// ValueContainerCodec.cpp
//
// The value container's wire codec, CSML markup, display text and stored text form.
//

#include "ZT_BACnet/ValueContainer.h"

#include "ValueContainerCoverage.h"

#include "ZT_BACnet/WS/MarkupFactory.h"

#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/names.h>

#include <Poco/Exception.h>
#include <Poco/String.h>

namespace ZT {
namespace BACnet {

namespace {

const unsigned int MAX_APDU_OCTETS = 1476;

using ValueContainerCoverage::Coverage;

void setError(DataErrorRef& error, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
	error.errorClass = errorClass;
	error.errorCode = errorCode;
}

template <class T, class Accept>
int decodeElements(const unsigned char* apdu, int apduLen, unsigned int maxElements, std::vector<T>& elements,
	Accept&& accept)
	/// Decodes elements one after the other until maxElements (0: no limit) are read or the octets run out.
	/// accept(element, length) gives 0 to take an element, or the negative result that ends decoding. The
	/// octets consumed, or that result.
{
	unsigned int left = maxElements;
	int offset = 0;
	while (offset < apduLen)
	{
		T element;
		const int length = element.decode(apdu + offset, static_cast<unsigned int>(apduLen - offset));
		const int refusal = accept(element, length);
		if (refusal < 0)
			return refusal;
		elements.push_back(element);
		offset += length;
		if (left != 0 && --left == 0)
			break;
	}
	return offset;
}

std::string& joinTexts(const std::vector<DataApplicationValue>& values, const std::string& separator,
	bool contextTags, std::string& out)
	/// The values' texts joined by separator; with contextTags a context-specific value is preceded by
	/// "[tag] ".
{
	out.clear();
	std::string element;
	for (std::size_t i = 0; i < values.size(); ++i)
	{
		if (i > 0)
			out += separator;
		if (contextTags && values[i].context_specific)
			out += "[" + std::to_string(values[i].context_tag) + "] ";
		out += values[i].getString(element);
	}
	return out;
}

const char LIST_SEPARATOR = '|';
const char LIST_ESCAPE = '\\';

std::vector<std::string> splitListText(const std::string& text)
	/// The elements of a stored list text: split at every separator that no escape precedes, each
	/// element trimmed and its escapes resolved. An escape before any other character is kept as it
	/// is, so texts stored without escapes read as they always did.
{
	std::vector<std::string> pieces(1);
	for (std::size_t i = 0; i < text.size(); ++i)
	{
		const char c = text[i];
		if (c == LIST_ESCAPE && i + 1 < text.size() && (text[i + 1] == LIST_SEPARATOR || text[i + 1] == LIST_ESCAPE))
			pieces.back() += text[++i];
		else if (c == LIST_SEPARATOR)
			pieces.emplace_back();
		else
			pieces.back() += c;
	}
	for (std::string& piece : pieces)
		Poco::trimInPlace(piece);
	return pieces;
}

bool holdsApplicationValues(const Poco::Any& value)
	/// Whether the held value is one application value or a list of them, whatever the descriptor says: a
	/// decoder that refused a value leaves the descriptor of the type it expected over the value held before.
{
	return value.type() == typeid(DataApplicationValue) || value.type() == typeid(std::vector<DataApplicationValue>);
}

} // namespace


int ValueContainer::decode(const unsigned char* apdu, int apduLen, unsigned int maxElements,
	BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property, int arrayIndex, DataErrorRef& error)
{
	DataPropertyInObject descriptor;
	if (!getValueTypeAndStructure(objectType, property, descriptor))
		return -1;
	return decode(apdu, apduLen, maxElements, descriptor, arrayIndex, error);
}


int ValueContainer::decode(const unsigned char* apdu, int apduLen, unsigned int maxElements,
	const DataPropertyInObject& descriptor, int arrayIndex, DataErrorRef& error)
{
	_descriptor = descriptor;
	return decode(apdu, apduLen, maxElements, arrayIndex, error);
}


int ValueContainer::decode(const unsigned char* apdu, int apduLen, unsigned int maxElements, int arrayIndex,
	DataErrorRef& error)
{
	if (_descriptor.structure == 1 && arrayIndex != -1 && maxElements <= 1)
	{
		_descriptor.structure = 0;
		if (arrayIndex == 0)
		{
			_descriptor.type = BACNET_DT_UNSIGNED;
			_descriptor.tag = BACNET_APPLICATION_TAG_UNSIGNED_INT;
		}
	}

	if (!isPrimitive())
	{
		int result = 0;
		const bool decoded = ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
			using T = typename decltype(c)::Type;
			if constexpr (Coverage<T>::decode)
			{
				std::vector<T> elements;
				result = decodeElements(apdu, apduLen, maxElements, elements, [&](const T&, int length) {
					if (length > 0)
						return 0;
					// Octets that do not decode as the property's type (or an element that consumes nothing, which
					// would be decoded again and again) are a value of another type.
					setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
					return length < 0 ? length : -1;
				});
				if (result >= 0)
					storeElements(elements);
			}
			return Coverage<T>::decode;
		});
		if (!decoded)
		{
			// A peer's value of a type the container does not hold is answered like any other value it
			// cannot take.
			setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_DATATYPE_NOT_SUPPORTED);
			return -1;
		}
		return result;
	}

	std::vector<DataApplicationValue> elements;
	const int result = decodeElements(apdu, apduLen, maxElements, elements,
		[&](const DataApplicationValue& element, int length) {
			if (length <= 0)
			{
				setError(error, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
				return -1;
			}
			const BACNET_APPLICATION_TAG expected = element.isNull() ? BACNET_APPLICATION_TAG_NULL : _descriptor.tag;
			return element.validateValueType(expected, error, _descriptor.emptyAllowed) ? 0 : -1;
		});
	if (result < 0)
		return result;
	storeElements(elements);
	return result;
}


void ValueContainer::setReadValue(const unsigned char* octets, int length, int arrayIndex,
	const BACnet_Application_Data_Value* first, const DataPropertyInObject* descriptor)
{
	// A value of the any type is one tagged item, which the chain holds whole.
	if (descriptor && octets && length > 0 && descriptor->type != BACNET_DT_ANY
		&& DataType::BACnetProduction::isProduction(descriptor->type))
	{
		ValueContainer decoded;
		BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
		BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
		DataErrorRef error(errorClass, errorCode);
		if (decoded.decode(octets, length, 0, *descriptor, arrayIndex, error) == length)
		{
			*this = decoded;
			return;
		}
	}
	setStackValue(first, descriptor);
}


std::vector<ValueContainer::ElementMarkup> ValueContainer::getConstructedMarkups() const
{
	std::vector<ElementMarkup> out;
	if (_descriptor.type == BACNET_DT_NULL || _value.empty() || holdsApplicationValues(_value))
		return out;
	ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
		using T = typename decltype(c)::Type;
		if constexpr (Coverage<T>::markup)
		{
			std::vector<T> values;
			getValues(values);
			for (const T& value : values)
				out.push_back([value](WS::MarkupFactory& factory, const std::string& name, bool array)
				{
					value.markup(factory, name, array);
				});
		}
		return Coverage<T>::markup;
	});
	return out;
}


int ValueContainer::encode(unsigned char* apdu) const
{
	if (isPrimitive())
		return encodeT<DataApplicationValue>(apdu);
	int result = 0;
	const bool encoded = ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
		using T = typename decltype(c)::Type;
		if constexpr (Coverage<T>::encode)
			result = encodeT<T>(apdu);
		return Coverage<T>::encode;
	});
	if (!encoded)
		throw Poco::NotImplementedException("ValueContainer::encode()");
	return result;
}


int ValueContainer::encode2(Utility::OctetBuffer& out) const
{
	if (isPrimitive())
		return encode2T<DataApplicationValue>(out);
	int result = 0;
	const bool encoded = ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
		using T = typename decltype(c)::Type;
		if constexpr (Coverage<T>::encode2)
			result = encode2T<T>(out);
		return Coverage<T>::encode2;
	});
	if (!encoded)
		throw Poco::NotImplementedException("ValueContainer::encode()");
	return result;
}


int ValueContainer::encodeContext(unsigned char*, unsigned char) const
{
	throw Poco::NotImplementedException("ValueContainer::encodeContext()");
}


void ValueContainer::markup(WS::MarkupFactory& factory, const std::string& name, bool array,
	BACnetDataType dataType) const
{
	if (_descriptor.type == BACNET_DT_NULL)
	{
		factory.markup(WS::MarkupFactory::BASE_NULL, name, std::string(), true, array, BACNET_DT_NULL);
		return;
	}
	if (isPrimitive() || holdsApplicationValues(_value))
	{
		// A list of primitives (an array a device answered whole) is written as the constructed lists are:
		// one value alone, two or more as the members of a List.
		std::vector<DataApplicationValue> values;
		getBACnetPrimitives(values);
		const bool list = values.size() >= 2;
		if (list)
			factory.markup(WS::MarkupFactory::BASE_LIST, name, false, array, BACNET_DT_NULL);
		for (std::size_t i = 0; i < values.size(); ++i)
			values[i].markup(factory, list ? std::to_string(i + 1) : name, array, dataType);
		if (list)
			factory.closeOpenMarkup();
		return;
	}
	const bool written = ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
		using T = typename decltype(c)::Type;
		if constexpr (Coverage<T>::markup)
			markupT<T>(factory, name, array);
		return Coverage<T>::markup;
	});
	if (!written)
	{
		factory.markup(WS::MarkupFactory::BASE_ANY, name, std::string(), true, array, BACNET_DT_NULL, false,
			std::string(), 0, "Not implemented");
	}
}


std::string& ValueContainer::getString(std::string& out, const std::string& separator, bool asPrimitives) const
{
	if (_descriptor.type == BACNET_DT_NULL)
	{
		out = "NULL";
		return out;
	}
	// What is shown follows the held form, so asPrimitives has nothing left to decide.
	static_cast<void>(asPrimitives);
	if (!holdsApplicationValues(_value))
	{
		// A constructed value has no primitives to show: a type without a text of its own shows its encoding,
		// as the stored text does, or nothing when it has none.
		out.clear();
		ValueContainerCoverage::visit(_descriptor.type, [&](auto c) {
			using T = typename decltype(c)::Type;
			if constexpr (Coverage<T>::text)
				getTypedString<T>(out, ", ");
			else if constexpr (Coverage<T>::encode2)
				getText(out);
			return true;
		});
		return out;
	}

	if (_value.type() == typeid(DataApplicationValue))
		return held<DataApplicationValue>().getString(out);
	std::vector<DataApplicationValue> values;
	return joinTexts(getBACnetPrimitives(values), separator, true, out);
}


std::string ValueContainer::escapeListElement(const std::string& element)
{
	std::string escaped;
	escaped.reserve(element.size());
	for (char c : element)
	{
		if (c == LIST_SEPARATOR || c == LIST_ESCAPE)
			escaped += LIST_ESCAPE;
		escaped += c;
	}
	return escaped;
}


std::string& ValueContainer::getText(std::string& out) const
{
	if (_descriptor.type == BACNET_DT_NULL)
	{
		out = "NULL";
		return out;
	}
	if (!holdsApplicationValues(_value))
	{
		Utility::OctetBuffer octets(MAX_APDU_OCTETS);
		if (encode2(octets) <= 0)
			out.clear();
		else
			octets.getHexString(out, true);
		return out;
	}
	if (_value.type() == typeid(DataApplicationValue))
	{
		// A single text that setText() would read otherwise (one with a "|", or with a "\" before a "\") is
		// escaped as a list's element is, so that it reads back as the one text it is; any other stays as
		// it was always stored.
		const DataApplicationValue& value = held<DataApplicationValue>();
		value.getString(out);
		if (value.tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
			out = storedCharacterString(out);
		return out;
	}
	std::vector<DataApplicationValue> values;
	getBACnetPrimitives(values);
	out.clear();
	std::string element;
	for (std::size_t i = 0; i < values.size(); ++i)
	{
		if (i > 0)
			out += LIST_SEPARATOR;
		out += escapeListElement(values[i].getString(element));
	}
	return out;
}


std::string ValueContainer::storedCharacterString(const std::string& text)
{
	if (text.find(LIST_SEPARATOR) == std::string::npos && text.find("\\\\") == std::string::npos)
		return text;
	return escapeListElement(text);
}


std::string ValueContainer::storedElement(const std::string& text)
{
	if (text.find(LIST_SEPARATOR) == std::string::npos && text.find(LIST_ESCAPE) == std::string::npos)
		return text;
	const std::vector<std::string> pieces = splitListText(text);
	return pieces.size() == 1 ? pieces.front() : text;
}


bool ValueContainer::setText(BACnetDataType type, BACNET_APPLICATION_TAG tag, const std::string& text, bool emptyIsNull)
{
	try
	{
		init();
		if (text.empty() || text == "NULL")
			return true;
		_descriptor.type = type;
		_descriptor.tag = tag;

		if (!isPrimitive())
		{
			Utility::OctetBuffer octets;
			octets.setHexString(text);
			BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
			BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
			DataErrorRef error(errorClass, errorCode);
			return decode(octets.begin(), static_cast<int>(octets.size()), 0, -1, error) > 0;
		}

		const std::vector<std::string> pieces = splitListText(text);
		if (pieces.size() >= 2)
		{
			_descriptor.structure = 1;
			std::vector<DataApplicationValue> values(pieces.size());
			for (std::size_t i = 0; i < pieces.size(); ++i)
				values[i].setText(tag, pieces[i], emptyIsNull);
			_value = values;
		}
		else
		{
			DataApplicationValue value;
			value.setText(tag, pieces.size() == 1 ? pieces[0] : std::string(), emptyIsNull);
			if (value.tag == BACNET_APPLICATION_TAG_NULL)
				_descriptor.type = BACNET_DT_NULL;
			_value = value;
		}
		return true;
	}
	catch (...)
	{
		return false;
	}
}


std::vector<std::string> ValueContainer::listElements(const std::string& text)
{
	return splitListText(text);
}


bool ValueContainer::readsAsStored(const DataPropertyInObject& descriptor, const std::string& text, std::string& reason)
{
	reason.clear();
	if (text.empty() || text == "NULL")
	{
		// A constructed value without its encoding reads as an empty value that the object fills in
		// itself (a time stamp before its first event); a primitive that the object takes as a number or
		// a flag at its start has none to take.
		const bool constructed = descriptor.tag == BACNET_APPLICATION_TAG_NULL && descriptor.type != BACNET_DT_NULL;
		if (descriptor.emptyAllowed || descriptor.managedInternally > 0 || constructed
			|| descriptor.tag == BACNET_APPLICATION_TAG_CHARACTER_STRING)
			return true;
		reason = "no value where one is needed";
		return false;
	}
	ValueContainer container;
	if (descriptor.tag == BACNET_APPLICATION_TAG_NULL && descriptor.type != BACNET_DT_NULL)
	{
		Utility::OctetBuffer octets;
		try
		{
			octets.setHexString(text);
		}
		catch (const Poco::Exception&)
		{
			reason = "not the hexadecimal encoding of a constructed value";
			return false;
		}
		container._descriptor = descriptor;
		BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
		BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
		DataErrorRef error(errorClass, errorCode);
		int length = -1;
		try
		{
			length = container.decode(octets.begin(), static_cast<int>(octets.size()), 0, -1, error);
		}
		catch (const Poco::Exception&)
		{
		}
		if (length <= 0 || static_cast<std::size_t>(length) != octets.size())
		{
			reason = "an encoding that does not decode whole as the property's data type";
			return false;
		}
		return true;
	}
	const std::vector<std::string> pieces = splitListText(text);
	if (descriptor.structure == 0 && pieces.size() > 1)
	{
		reason = "a list where the property holds one value";
		return false;
	}
	for (const std::string& piece : pieces)
	{
		try
		{
			DataApplicationValue value;
			value.setText(descriptor.tag, piece, true);
		}
		catch (const Poco::Exception&)
		{
			reason = std::string("not a value of the tag ") + bactext_application_tag_name(descriptor.tag);
			return false;
		}
	}
	return true;
}

} } // namespace ZT::BACnet
