//
// StoredValueCheck.cpp
//

#include "ZT_BACnet/StoredValueCheck.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/names.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Mutex.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <vector>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {

namespace {

const std::uint32_t LAST_OBJECT_TYPE = 1023;
const std::uint32_t LAST_INSTANCE = 4194303;
const std::uint32_t HUNDREDTHS_PER_SECOND = 100;

/// The members of each enumeration and the bits of each bit string of the catalogue, read once: the
/// catalogue is seed content that no writer changes.
struct CatalogueMembers
{
	bool read = false;
	int rows = 0;
	std::set<std::uint32_t> values;
};

Poco::FastMutex catalogueMutex;
std::map<int, CatalogueMembers> catalogueCache;

const CatalogueMembers& membersOf(int dataType)
{
	Poco::FastMutex::ScopedLock lock(catalogueMutex);
	CatalogueMembers& entry = catalogueCache[dataType];
	if (!entry.read && Utility::Data::pDB)
	{
		std::vector<Poco::Int64> values;
		Poco::Data::Statement select(*Utility::Data::pDB);
		select << "SELECT ifnull(value, -1) FROM bn_adm_definition WHERE parent IN (SELECT id_bn_adm_definition"
			" FROM bn_adm_definition WHERE parent = (SELECT id_bn_adm_definition FROM bn_adm_definition"
			" WHERE id_bn_datatype = ? LIMIT 1) AND id_bn_adm_definition != parent)", use(dataType), into(values), now;
		entry.rows = static_cast<int>(values.size());
		for (Poco::Int64 value : values)
			if (value >= 0 && value <= 0xFFFFFFFFll)
				entry.values.insert(static_cast<std::uint32_t>(value));
		entry.read = true;
	}
	return entry;
}

bool plainUnsigned(const std::string& text, std::uint64_t limit)
	/// Decimal digits without sign, blank or leading zero, at most limit.
{
	static const std::regex DIGITS("0|[1-9][0-9]{0,19}");
	if (!std::regex_match(text, DIGITS))
		return false;
	errno = 0;
	const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
	return errno == 0 && value <= limit;
}

/// The stored form of an object identifier: "type,instance" with the type a number or a name, or the
/// packed number that older stores hold.
bool objectIdentifierForm(const std::string& text)
{
	const std::string::size_type comma = text.find(',');
	if (comma == std::string::npos)
		return plainUnsigned(text, 0xFFFFFFFFull);
	const std::string type = text.substr(0, comma);
	const std::string instance = text.substr(comma + 1);
	unsigned int index = 0;
	return plainUnsigned(instance, LAST_INSTANCE)
		&& (plainUnsigned(type, LAST_OBJECT_TYPE) || bactext_object_type_index(type.c_str(), &index));
}

/// The stored form of a bit string: its bits as "true" and "false" separated by commas (the form the server
/// writes), or the hexadecimal of its octets.
bool bitStringForm(const std::string& text, int bits, std::string& reason)
{
	static const std::regex WORDS("(true|false)(,(true|false))*");
	static const std::regex HEX("([0-9a-fA-F]{2})+");
	if (std::regex_match(text, WORDS))
	{
		const int count = static_cast<int>(std::count(text.begin(), text.end(), ',')) + 1;
		if (bits > 0 && count != bits)
		{
			reason = "not the " + std::to_string(bits) + " bits of its data type";
			return false;
		}
		return true;
	}
	if (std::regex_match(text, HEX) && (bits == 0 || static_cast<int>(text.size()) * 4 >= bits))
		return true;
	reason = "no bit string";
	return false;
}

/// Whether the primitive is written in the form the server writes it back.
bool writtenAsRead(BACNET_APPLICATION_TAG tag, const std::string& piece)
{
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_BOOLEAN:
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
	case BACNET_APPLICATION_TAG_SIGNED_INT:
	case BACNET_APPLICATION_TAG_ENUMERATED:
	{
		DataApplicationValue value;
		value.setText(tag, piece, true);
		std::string again;
		return value.getString(again) == piece;
	}
	case BACNET_APPLICATION_TAG_REAL:
	case BACNET_APPLICATION_TAG_DOUBLE:
		return StoredValueCheck::isCanonicalReal(piece);
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		return objectIdentifierForm(piece);
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		// A NUL ends the text wherever it is taken as a C string (the value built from the stored text, SQLite's
		// text functions), and the web service takes no text with one: stored, it would be served as another
		// text than the one written, and could not be written back.
		return piece.find('\0') == std::string::npos;
	default:
		return true;
	}
}

bool isMultiState(BACNET_OBJECT_TYPE objectType)
{
	return objectType == OBJECT_MULTI_STATE_INPUT || objectType == OBJECT_MULTI_STATE_OUTPUT
		|| objectType == OBJECT_MULTI_STATE_VALUE;
}

/// What the property may hold beyond its data type, for the one element read.
StoredValueCheck::Verdict inRange(BACNET_PROPERTY_ID property, const ValueContainer::DataPropertyInObject& descriptor,
	const std::string& piece, const DataApplicationValue& value, const StoredValueCheck::StoredText& sibling,
	BACNET_OBJECT_TYPE objectType, std::string& reason)
{
	using Verdict = StoredValueCheck::Verdict;
	const int dataType = static_cast<int>(descriptor.type);
	switch (value.tag)
	{
	case BACNET_APPLICATION_TAG_ENUMERATED:
	{
		bool listed = false;
		if (!StoredValueCheck::isMember(dataType, value.value.enumerated, listed) && listed)
		{
			reason = "no member of its enumeration";
			return Verdict::VALUE_OUT_OF_RANGE;
		}
		break;
	}
	case BACNET_APPLICATION_TAG_BIT_STRING:
		if (!bitStringForm(piece, StoredValueCheck::bitCount(dataType), reason))
			return Verdict::VALUE_OUT_OF_RANGE;
		break;
	case BACNET_APPLICATION_TAG_REAL:
	case BACNET_APPLICATION_TAG_DOUBLE:
	{
		// A number too small for the type reads back as 0: it is not the number written.
		const double written = std::strtod(piece.c_str(), nullptr);
		const double held = value.tag == BACNET_APPLICATION_TAG_REAL ? value.value.real : value.value.double_real;
		if (written != 0 && held == 0)
		{
			reason = "too small a number for its data type";
			return Verdict::VALUE_OUT_OF_RANGE;
		}
		break;
	}
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
	{
		const std::uint32_t number = value.value.unsigned_int;
		if ((property == PROP_APDU_TIMEOUT || property == PROP_NUMBER_OF_STATES) && number == 0)
		{
			reason = "0 where the property takes 1 or more";
			return Verdict::VALUE_OUT_OF_RANGE;
		}
		// A trend log polls in whole seconds.
		if (property == PROP_LOG_INTERVAL && number % HUNDREDTHS_PER_SECOND != 0)
		{
			reason = "not a whole number of seconds";
			return Verdict::VALUE_OUT_OF_RANGE;
		}
		if ((property == PROP_PRESENT_VALUE || property == PROP_RELINQUISH_DEFAULT) && isMultiState(objectType))
		{
			const std::optional<std::string> states = sibling ? sibling(PROP_NUMBER_OF_STATES) : std::nullopt;
			std::uint32_t count = 0;
			if (states && plainUnsigned(*states, 0xFFFFFFFFull))
				count = static_cast<std::uint32_t>(std::strtoul(states->c_str(), nullptr, 10));
			if (number == 0 || (states && number > count))
			{
				reason = "no state of the object";
				return Verdict::VALUE_OUT_OF_RANGE;
			}
		}
		break;
	}
	default:
		break;
	}
	return Verdict::ACCEPTED;
}

} // namespace


bool StoredValueCheck::isMember(int dataType, std::uint32_t value, bool& listed)
{
	const CatalogueMembers& members = membersOf(dataType);
	listed = !members.values.empty();
	return members.values.count(value) > 0;
}


int StoredValueCheck::bitCount(int dataType)
{
	return membersOf(dataType).rows;
}


bool StoredValueCheck::isCanonicalReal(const std::string& text)
{
	static const std::regex DECIMAL("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
	if (text == "inf" || text == "-inf" || text == "nan")
		return true;
	if (!std::regex_match(text, DECIMAL))
		return false;
	return text[0] != '-' || std::strtod(text.c_str(), nullptr) != 0;
}


StoredValueCheck::Verdict StoredValueCheck::check(BACNET_OBJECT_TYPE objectType, BACNET_PROPERTY_ID property,
	const ValueContainer::DataPropertyInObject& descriptor, const std::string& text, const StoredText& sibling,
	std::string& reason)
{
	reason.clear();
	// An array or list of primitives that the object keeps holds its elements (its texts, its states): none at
	// all is no value it can serve.
	const bool none = text.empty() || text == "NULL";
	if (none && descriptor.structure != 0 && descriptor.tag != BACNET_APPLICATION_TAG_NULL
		&& (descriptor.managedInternally & 1) == 0)
	{
		reason = "no elements where the property holds them";
		return VALUE_OUT_OF_RANGE;
	}
	// An object is known by its name.
	if (property == PROP_OBJECT_NAME && text.find_first_not_of(" \t") == std::string::npos)
	{
		reason = "no name";
		return VALUE_OUT_OF_RANGE;
	}
	if (!ValueContainer::readsAsStored(descriptor, text, reason))
		return INVALID_DATA_TYPE;
	// No value, or a constructed one (decoded whole by readsAsStored), has no range of its own here.
	if (none || descriptor.tag == BACNET_APPLICATION_TAG_NULL)
		return ACCEPTED;
	// The reader trims each element: blanks around a number are no part of its one form.
	if (descriptor.tag != BACNET_APPLICATION_TAG_CHARACTER_STRING && (std::isspace(static_cast<unsigned char>(text.front()))
		|| std::isspace(static_cast<unsigned char>(text.back())) || text.find(" |") != std::string::npos
		|| text.find("| ") != std::string::npos))
	{
		reason = "blanks around the value";
		return INVALID_DATA_TYPE;
	}
	for (const std::string& piece : ValueContainer::listElements(text))
	{
		if (!writtenAsRead(descriptor.tag, piece))
		{
			reason = "not written as it reads back";
			return INVALID_DATA_TYPE;
		}
		DataApplicationValue value;
		try
		{
			value.setText(descriptor.tag, piece, true);
		}
		catch (const Poco::Exception&)
		{
			reason = "not a value of its data type";
			return INVALID_DATA_TYPE;
		}
		if (value.isNull())
			continue;
		const Verdict verdict = inRange(property, descriptor, piece, value, sibling, objectType, reason);
		if (verdict != ACCEPTED)
			return verdict;
	}
	return ACCEPTED;
}

} } // namespace ZT::BACnet
