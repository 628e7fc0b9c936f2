//
// Productions.cpp
//

#include "Productions.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

#include <cctype>
#include <map>
#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace Productions {

// Reads encoded values of BACnet's constructed types by following a table of definitions instead
// of code for each type. On first use a registry parses the definitions into trees of these nodes
// and links references by name; afterwards the trees are only read. A walker moves along a tree
// and the octets together, and -1 means that the two do not fit. Callers get a production from
// find(), test the octets with decode() and pass accepted octets to markup(). Optional fields and
// choices are settled by trial, with a walker that reads ahead without writing.
struct Node
{
	enum Kind
	{
		PRIMITIVE,   ///< A value of one application type: application-tagged, or context-tagged under a tag.
		ANY,         ///< ABSTRACT-SYNTAX: one application-tagged value, or under a tag whatever it encloses.
		ITEM,        ///< Any one tagged item: an application value, a context value or an enclosed group.
		SEQUENCE,
		CHOICE,
		SEQUENCE_OF, ///< members[0] is the element.
		REFERENCE    ///< Another production, by name.
	};

	Kind kind = PRIMITIVE;
	std::string name;                          ///< The field's name; the production's name at its root.
	int tag = -1;                              ///< The context tag, -1 for an untagged field.
	bool optional = false;
	uint8_t application = 0;                   ///< PRIMITIVE: the application tag.
	BACnetDataType dataType = BACNET_DT_NULL;  ///< PRIMITIVE: the data type that names its values.
	// In the order of the definition's text, which the walker relies on: fields of a SEQUENCE are
	// read in this order, and alternatives of a CHOICE are tried in it.
	std::vector<Node> members;
	std::string reference;                     ///< REFERENCE: the production's name.
	const Node* target = nullptr;              ///< REFERENCE: the production, once all are read.
};

namespace {

/// The productions, in ASHRAE 135's own notation: "name [tag] Type OPTIONAL" fields, SEQUENCE { }, CHOICE { },
/// SEQUENCE OF, the primitive types by their application names, ANY for ABSTRACT-SYNTAX and ITEM for a value of
/// the any type. Those without a data-type code are parts of the others.
const struct Definition
{
	// BACNET_DT_NULL keeps a definition out of the lookup by type; it can then be reached only by
	// name, from another definition.
	BACnetDataType type;
	const char* name;
	const char* text;
} DEFINITIONS[] = {
	{BACNET_DT_NULL, "BACnetDateTime", "SEQUENCE { date Date, time Time }"},
	{BACNET_DT_NULL, "BACnetAddress", "SEQUENCE { network-number Unsigned, mac-address OctetString }"},
	{BACNET_DT_NULL, "BACnetRecipient", "CHOICE { device [0] ObjectIdentifier, address [1] BACnetAddress }"},
	{BACNET_DT_NULL, "BACnetRecipientProcess",
		"SEQUENCE { recipient [0] BACnetRecipient, process-identifier [1] Unsigned }"},
	{BACNET_DT_NULL, "BACnetObjectPropertyReference",
		"SEQUENCE { object-identifier [0] ObjectIdentifier, property-identifier [1] BACnetPropertyIdentifier, "
		"property-array-index [2] Unsigned OPTIONAL }"},
	{BACNET_DT_NULL, "BACnetDeviceObjectPropertyReference",
		"SEQUENCE { object-identifier [0] ObjectIdentifier, property-identifier [1] BACnetPropertyIdentifier, "
		"property-array-index [2] Unsigned OPTIONAL, device-identifier [3] ObjectIdentifier OPTIONAL }"},
	{BACNET_DT_NULL, "BACnetDeviceObjectReference",
		"SEQUENCE { device-identifier [0] ObjectIdentifier OPTIONAL, object-identifier [1] ObjectIdentifier }"},
	{BACNET_DT_NULL, "BACnetPropertyReference",
		"SEQUENCE { property-identifier [0] BACnetPropertyIdentifier, property-array-index [1] Unsigned OPTIONAL }"},
	{BACNET_DT_NULL, "BACnetHostAddress",
		"CHOICE { none [0] Null, ip-address [1] OctetString, name [2] CharacterString }"},
	{BACNET_DT_NULL, "BACnetAuthenticationFactor",
		"SEQUENCE { format-type [0] Enumerated, format-class [1] Unsigned, value [2] OctetString }"},

	{BACNET_DT_ANY, "any", "ITEM"},
	{BACNET_DT_COV_SUBSCRIPTION, "BACnetCOVSubscription",
		"SEQUENCE { recipient [0] BACnetRecipientProcess, monitored-property-reference [1] "
		"BACnetObjectPropertyReference, issue-confirmed-notifications [2] Boolean, time-remaining [3] Unsigned, "
		"cov-increment [4] Real OPTIONAL }"},
	{BACNET_DT_SPECIAL_EVENT, "BACnetSpecialEvent",
		"SEQUENCE { period CHOICE { calendar-entry [0] BACnetCalendarEntry, calendar-reference [1] "
		"ObjectIdentifier }, list-of-time-values [2] SEQUENCE OF BACnetTimeValue, event-priority [3] Unsigned }"},
	{BACNET_DT_DAILY_SCHEDULE, "BACnetDailySchedule", "SEQUENCE { day-schedule [0] SEQUENCE OF BACnetTimeValue }"},
	{BACNET_DT_TIME_STAMP, "BACnetTimeStamp",
		"CHOICE { time [0] Time, sequence-number [1] Unsigned, datetime [2] BACnetDateTime }"},
	{BACNET_DT_DATE_RANGE, "BACnetDateRange", "SEQUENCE { start-date Date, end-date Date }"},
	{BACNET_DT_CALENDAR_ENTRY, "BACnetCalendarEntry",
		"CHOICE { date [0] Date, date-range [1] BACnetDateRange, weekNDay [2] OctetString }"},
	{BACNET_DT_TIME_VALUE, "BACnetTimeValue", "SEQUENCE { time Time, value ANY }"},
	{BACNET_DT_DESTINATION, "BACnetDestination",
		"SEQUENCE { valid-days BitString, from-time Time, to-time Time, recipient BACnetRecipient, "
		"process-identifier Unsigned, issue-confirmed-notifications Boolean, transitions BitString }"},
	// The parameters of each algorithm are kept as the device sends them.
	{BACNET_DT_EVENT_PARAMETER, "BACnetEventParameter",
		"CHOICE { change-of-bitstring [0] ANY, change-of-state [1] ANY, change-of-value [2] ANY, "
		"command-failure [3] ANY, floating-limit [4] ANY, out-of-range [5] ANY, change-of-life-safety [8] ANY, "
		"extended [9] ANY, buffer-ready [10] ANY, unsigned-range [11] ANY, access-event [13] ANY, "
		"double-out-of-range [14] ANY, signed-out-of-range [15] ANY, unsigned-out-of-range [16] ANY, "
		"change-of-characterstring [17] ANY, change-of-status-flags [18] ANY, change-of-reliability [19] ANY, "
		"none [20] Null, change-of-discrete-value [21] ANY, change-of-timer [22] ANY }"},
	{BACNET_DT_FAULT_PARAMETER, "BACnetFaultParameter",
		"CHOICE { none [0] Null, fault-characterstring [1] ANY, fault-extended [2] ANY, fault-life-safety [3] ANY, "
		"fault-state [4] ANY, fault-status-flags [5] ANY, fault-out-of-range [6] ANY, fault-listed [7] ANY }"},
	{BACNET_DT_SETPOINT_REFERENCE, "BACnetSetpointReference",
		"SEQUENCE { setpoint-reference [0] BACnetObjectPropertyReference OPTIONAL }"},
	{BACNET_DT_PRESCALE, "BACnetPrescale", "SEQUENCE { multiplier [0] Unsigned, modulo-divide [1] Unsigned }"},
	{BACNET_DT_SCALE, "BACnetScale", "CHOICE { float-scale [0] Real, integer-scale [1] Integer }"},
	{BACNET_DT_ACCUMULATOR_RECORD, "BACnetAccumulatorRecord",
		"SEQUENCE { timestamp [0] BACnetDateTime, present-value [1] Unsigned, accumulated-value [2] Unsigned, "
		"accumulator-status [3] Enumerated }"},
	{BACNET_DT_SHED_LEVEL, "BACnetShedLevel", "CHOICE { percent [0] Unsigned, level [1] Unsigned, amount [2] Real }"},
	{BACNET_DT_VT_SESSION, "BACnetVTSession",
		"SEQUENCE { local-vtSessionID Unsigned, remote-vtSessionID Unsigned, remote-vtAddress BACnetAddress }"},
	{BACNET_DT_ACTION_COMMAND, "BACnetActionCommand",
		"SEQUENCE { device-identifier [0] ObjectIdentifier OPTIONAL, object-identifier [1] ObjectIdentifier, "
		"property-identifier [2] BACnetPropertyIdentifier, property-array-index [3] Unsigned OPTIONAL, "
		"property-value [4] ANY, priority [5] Unsigned OPTIONAL, post-delay [6] Unsigned OPTIONAL, "
		"quit-on-failure [7] Boolean, write-successful [8] Boolean }"},
	{BACNET_DT_ACTION_LIST, "BACnetActionList", "SEQUENCE { action [0] SEQUENCE OF BACnetActionCommand }"},
	{BACNET_DT_EVENT_LOG_RECORD, "BACnetEventLogRecord",
		"SEQUENCE { timestamp [0] BACnetDateTime, log-datum [1] CHOICE { log-status [0] BitString, "
		"notification [1] ANY, time-change [2] Real } }"},
	{BACNET_DT_LIGHTING_COMMAND, "BACnetLightingCommand",
		"SEQUENCE { operation [0] Enumerated, target-level [1] Real OPTIONAL, ramp-rate [2] Real OPTIONAL, "
		"step-increment [3] Real OPTIONAL, fade-time [4] Unsigned OPTIONAL, priority [5] Unsigned OPTIONAL }"},
	{BACNET_DT_HOST_N_PORT, "BACnetHostNPort", "SEQUENCE { host [0] BACnetHostAddress, port [1] Unsigned }"},
	{BACNET_DT_CLIENT_COV, "BACnetClientCOV", "CHOICE { real-increment Real, default-increment Null }"},
	{BACNET_DT_COV_MULTIPLE_SUBSCRIPTION, "BACnetCOVMultipleSubscription",
		"SEQUENCE { recipient [0] BACnetRecipientProcess, issue-confirmed-notifications [1] Boolean, "
		"time-remaining [2] Unsigned, max-notification-delay [3] Unsigned, list-of-cov-subscription-specifications "
		"[4] SEQUENCE OF SEQUENCE { monitored-object-identifier [0] ObjectIdentifier, list-of-cov-references [1] "
		"SEQUENCE OF SEQUENCE { monitored-property [0] BACnetPropertyReference, cov-increment [1] Real OPTIONAL, "
		"timestamped [2] Boolean } } }"},
	{BACNET_DT_OBJECT_PROPERTY_VALUE, "BACnetObjectPropertyValue",
		"SEQUENCE { object-identifier [0] ObjectIdentifier, property-identifier [1] BACnetPropertyIdentifier, "
		"property-array-index [2] Unsigned OPTIONAL, value [3] ANY, priority [4] Unsigned OPTIONAL }"},
	{BACNET_DT_DEVICE_OBJECT_PROPERTY_VALUE, "BACnetDeviceObjectPropertyValue",
		"SEQUENCE { device-identifier [0] ObjectIdentifier, object-identifier [1] ObjectIdentifier, "
		"property-identifier [2] BACnetPropertyIdentifier, property-array-index [3] Unsigned OPTIONAL, "
		"value [4] ANY }"},
	// The value is untagged: a primitive value or a date-time.
	{BACNET_DT_NAME_VALUE, "BACnetNameValue",
		"SEQUENCE { name [0] CharacterString, value CHOICE { datetime BACnetDateTime, primitive ANY } OPTIONAL }"},
	{BACNET_DT_VALUE_SOURCE, "BACnetValueSource",
		"CHOICE { none [0] Null, object [1] BACnetDeviceObjectReference, address [2] BACnetAddress }"},
	{BACNET_DT_ASSIGNED_ACCESS_RIGHTS, "BACnetAssignedAccessRights",
		"SEQUENCE { assigned-access-rights [0] BACnetDeviceObjectReference, enable [1] Boolean }"},
	{BACNET_DT_ACCESS_RULE, "BACnetAccessRule",
		"SEQUENCE { time-range-specifier [0] Enumerated, time-range [1] BACnetDeviceObjectPropertyReference "
		"OPTIONAL, location-specifier [2] Enumerated, location [3] BACnetDeviceObjectReference OPTIONAL, "
		"enable [4] Boolean }"},
	{BACNET_DT_CREDENTIAL_AUTHENTICATION_FACTOR, "BACnetCredentialAuthenticationFactor",
		"SEQUENCE { disable [0] Enumerated, authentication-factor [1] BACnetAuthenticationFactor }"},
	{BACNET_DT_ROUTER_ENTRY, "BACnetRouterEntry",
		"SEQUENCE { network-number [0] Unsigned, mac-address [1] OctetString, status [2] Enumerated, "
		"performance-index [3] Unsigned OPTIONAL }"},
	{BACNET_DT_VMAC_ENTRY, "BACnetVMACEntry",
		"SEQUENCE { virtual-mac-address [0] OctetString, native-mac-address [1] OctetString }"},
	{BACNET_DT_BDT_ENTRY, "BACnetBDTEntry",
		"SEQUENCE { bbmd-address [0] BACnetHostNPort, broadcast-mask [1] OctetString OPTIONAL }"},
	{BACNET_DT_FDT_ENTRY, "BACnetFDTEntry",
		"SEQUENCE { bacnetip-address [0] OctetString, time-to-live [1] Unsigned, remaining-time-to-live [2] "
		"Unsigned }"},
	{BACNET_DT_EVENT_NOTIFICATION_SUBSCRIPTION, "BACnetEventNotificationSubscription",
		"SEQUENCE { recipient [0] BACnetRecipient, process-identifier [1] Unsigned, issue-confirmed-notifications "
		"[2] Boolean, time-remaining [3] Unsigned }"},
	{BACNET_DT_AUDIT_LOG_RECORD, "BACnetAuditLogRecord",
		"SEQUENCE { timestamp [0] BACnetDateTime, log-datum [1] CHOICE { log-status [0] BitString, "
		"audit-notification [1] ANY, time-change [2] Real } }"},
	{BACNET_DT_CHANNEL_VALUE, "BACnetChannelValue",
		"CHOICE { null Null, real Real, enumerated Enumerated, unsigned Unsigned, boolean Boolean, integer Integer, "
		"double Double, time Time, characterstring CharacterString, octetstring OctetString, bitstring BitString, "
		"date Date, objectidentifier ObjectIdentifier, lighting-command [0] BACnetLightingCommand }"},
};

/// The primitive types: application tag and the data type that names their values.
const struct Primitive
{
	const char* name;
	BACNET_APPLICATION_TAG tag;
	// Passed along when a value is written as markup. BACnetPropertyIdentifier is encoded like any
	// Enumerated and differs from it only here.
	BACnetDataType dataType;
} PRIMITIVES[] = {
	{"Null", BACNET_APPLICATION_TAG_NULL, BACNET_DT_NULL},
	{"Boolean", BACNET_APPLICATION_TAG_BOOLEAN, BACNET_DT_NULL},
	{"Unsigned", BACNET_APPLICATION_TAG_UNSIGNED_INT, BACNET_DT_NULL},
	{"Integer", BACNET_APPLICATION_TAG_SIGNED_INT, BACNET_DT_NULL},
	{"Real", BACNET_APPLICATION_TAG_REAL, BACNET_DT_NULL},
	{"Double", BACNET_APPLICATION_TAG_DOUBLE, BACNET_DT_NULL},
	{"OctetString", BACNET_APPLICATION_TAG_OCTET_STRING, BACNET_DT_NULL},
	{"CharacterString", BACNET_APPLICATION_TAG_CHARACTER_STRING, BACNET_DT_NULL},
	{"BitString", BACNET_APPLICATION_TAG_BIT_STRING, BACNET_DT_NULL},
	{"Enumerated", BACNET_APPLICATION_TAG_ENUMERATED, BACNET_DT_NULL},
	{"Date", BACNET_APPLICATION_TAG_DATE, BACNET_DT_NULL},
	{"Time", BACNET_APPLICATION_TAG_TIME, BACNET_DT_NULL},
	{"ObjectIdentifier", BACNET_APPLICATION_TAG_OBJECT_ID, BACNET_DT_NULL},
	{"BACnetPropertyIdentifier", BACNET_APPLICATION_TAG_ENUMERATED, BACNET_DT_PROPERTY_IDENTIFIER},
};

class Parser
	/// Reads one definition into a tree of nodes. A definition that does not read is a fault of this file:
	/// Poco::SyntaxException.
{
public:
	Parser(const Definition& definition): _definition(definition), _text(definition.text)
	{
	}

	// The name is set last because type() fills in the rest of the root. Anything left after the
	// type is refused, so a surplus brace or word does not go unnoticed.
	Node production()
	{
		Node root;
		type(root);
		root.name = _definition.name;
		if (!peek().empty())
			fail("text after the type");
		return root;
	}

private:
	// Skips white space for good but leaves the token itself unread, so _position stands on the
	// token's first character afterwards. A bracket, brace or comma is a token by itself; letters,
	// digits and hyphens run together, which makes "network-number" one token. The end of the text
	// gives an empty string.
	std::string peek()
	{
		while (_position < _text.size() && std::isspace(static_cast<unsigned char>(_text[_position])))
			++_position;
		if (_position >= _text.size())
			return std::string();
		std::size_t end = _position;
		if (std::string("[]{},").find(_text[end]) != std::string::npos)
			return _text.substr(_position, 1);
		while (end < _text.size() && (std::isalnum(static_cast<unsigned char>(_text[end])) || _text[end] == '-'))
			++end;
		if (end == _position)
			fail("unexpected character");
		return _text.substr(_position, end - _position);
	}

	std::string next()
	{
		const std::string token = peek();
		// Adding the token's size is enough because peek() has already moved past the white space
		// before it.
		_position += token.size();
		return token;
	}

	void expect(const std::string& token)
	{
		if (next() != token)
			fail("expected " + token);
	}

	// Reads a type and recurses for nested ones. It sets only what describes the type; name, tag
	// and optional belong to the field and are set by field() or production().
	void type(Node& node)
	{
		const std::string word = next();
		// Tested before the plain SEQUENCE, which begins with the same word and is told apart only
		// by the token that follows.
		if (word == "SEQUENCE" && peek() == "OF")
		{
			next();
			node.kind = Node::SEQUENCE_OF;
			// The element gets no name from the text; sequenceOf() names the elements by their
			// number when it reads them.
			node.members.emplace_back();
			type(node.members.back());
		}
		else if (word == "SEQUENCE" || word == "CHOICE")
		{
			node.kind = word == "SEQUENCE" ? Node::SEQUENCE : Node::CHOICE;
			expect("{");
			do
				field(node);
			while (next() == ",");
			// The loop's last next() has already taken the closing brace. Being one character
			// long, it is given back by one step so that expect() can check it.
			--_position;
			expect("}");
		}
		else if (word == "ANY" || word == "ITEM")
		{
			node.kind = word == "ANY" ? Node::ANY : Node::ITEM;
		}
		else
		{
			// The primitives are searched before the word is taken as a reference, since
			// BACnetPropertyIdentifier looks like a production's name but is listed as a
			// primitive.
			for (const Primitive& primitive: PRIMITIVES)
			{
				if (word == primitive.name)
				{
					node.kind = Node::PRIMITIVE;
					node.application = static_cast<uint8_t>(primitive.tag);
					node.dataType = primitive.dataType;
					return;
				}
			}
			// Names of productions start with a capital, field names mostly do not, so a forgotten
			// type is noticed here. Whether the production exists is left to Registry::resolve(),
			// as a definition may name one that comes later in the table: BACnetSpecialEvent uses
			// BACnetCalendarEntry.
			if (word.empty() || !std::isupper(static_cast<unsigned char>(word[0])))
				fail("expected a type");
			node.kind = Node::REFERENCE;
			node.reference = word;
		}
	}

	// Reads "name [tag] Type OPTIONAL", where tag and OPTIONAL may be absent. For "port [1]
	// Unsigned" the member gets the name port, tag 1 and the kind PRIMITIVE.
	void field(Node& parent)
	{
		parent.members.emplace_back();
		// The reference stays valid while type() runs, because the recursion adds to the member's
		// own members and not to the parent's vector.
		Node& member = parent.members.back();
		member.name = next();
		if (peek() == "[")
		{
			next();
			member.tag = std::stoi(next());
			expect("]");
		}
		type(member);
		if (peek() == "OPTIONAL")
		{
			next();
			member.optional = true;
		}
	}

	// The message names the production and shows the text from the current position on, which
	// leads to the faulty place in the table.
	[[noreturn]] void fail(const std::string& what) const
	{
		throw Poco::SyntaxException(std::string(_definition.name) + ": " + what, _text.substr(_position));
	}

	// A reference into the static table, so it outlives the parser.
	const Definition& _definition;
	const std::string _text;
	std::size_t _position = 0;
};

class Registry
	/// Every production, read once.
{
public:
	// Works in two passes: all definitions are parsed before any reference is resolved, so the
	// order of the table does not matter. A definition that does not parse, or a reference to an
	// unknown name, ends the construction with an exception.
	Registry()
	{
		for (const Definition& definition: DEFINITIONS)
		{
			Node& root = _byName[definition.name] = Parser(definition).production();
			// The pointer may be kept because std::map does not move its elements when others are
			// added.
			if (definition.type != BACNET_DT_NULL)
				_byType[definition.type] = &root;
		}
		for (auto& entry: _byName)
			resolve(entry.second);
	}

	// Null when no definition carries the type, which includes BACNET_DT_NULL itself.
	const Node* find(BACnetDataType type) const
	{
		const auto found = _byType.find(type);
		return found == _byType.end() ? nullptr : found->second;
	}

private:
	// Goes down the members but not into the target of a reference, since each target is an entry
	// of _byName that the constructor visits itself. Productions that refer to each other would
	// therefore not make this recurse without end.
	void resolve(Node& node)
	{
		if (node.kind == Node::REFERENCE)
		{
			const auto found = _byName.find(node.reference);
			if (found == _byName.end())
				throw Poco::SyntaxException("no production " + node.reference);
			node.target = &found->second;
		}
		for (Node& member: node.members)
			resolve(member);
	}

	// Owns the trees. _byType and the targets of references point into this map, so a copied
	// registry would still point into the one it was copied from.
	std::map<std::string, Node> _byName;
	std::map<BACnetDataType, const Node*> _byType;
};

const Registry& registry()
{
	// Built on the first call, and by one thread only if several arrive together. When the
	// constructor throws, the next call tries again.
	static const Registry productions;
	return productions;
}

// Gives the node that describes the field's content. The tag, the name and the optional mark must
// still be taken from the field, because the production it refers to has its own name and no tag.
const Node& typeOf(const Node& field)
{
	return field.kind == Node::REFERENCE ? *field.target : field;
}

int tagLength(const unsigned char* buffer, unsigned int length)
	/// The octets of the tag at buffer, -1 when there is none.
{
	return decode_tag_number_and_value(buffer, length, nullptr, nullptr);
}

int itemLength(const unsigned char* buffer, unsigned int length)
	/// The octets of the one item at buffer: an application value, a context value, or an opening tag with
	/// all it encloses up to the matching closing tag. -1 when there is no whole item.
{
	// The numbers of the groups still open, innermost last. For the octets 3E 21 05 3F, the
	// opening tag 3 is pushed (position 1), the Unsigned 5 is passed (position 3), and the closing
	// tag 3 empties the stack at position 4, which is the result.
	std::vector<uint8_t> open;
	unsigned int position = 0;
	do
	{
		uint8_t number = 0;
		uint32_t lengthValue = 0;
		const unsigned char* at = buffer + position;
		const unsigned int left = length - position;
		const int header = decode_tag_number_and_value(at, left, &number, &lengthValue);
		if (header < 0)
			return -1;
		if (decode_is_opening_tag(at, left))
		{
			open.push_back(number);
			position += static_cast<unsigned int>(header);
			// In a do loop this goes on to the condition, not to the top. After an opening tag the
			// loop thus ends if no octets are left, and the open group makes the result -1.
			continue;
		}
		if (decode_is_closing_tag(at, left))
		{
			// A closing tag with nothing open belongs to a group around this item, and one with
			// another number does not match; neither is part of a whole item.
			if (open.empty() || open.back() != number)
				return -1;
			open.pop_back();
			position += static_cast<unsigned int>(header);
			continue;
		}
		if (!decode_is_context_specific(at, left))
		{
			// The stack has to measure an application value, as the tag's length field is not
			// always a count of octets: a Boolean keeps its value there and has no content.
			BACnet_Application_Data_Value value{};
			const int whole = bacapp_decode_application_data(at, left, &value);
			if (whole < 0)
				return -1;
			position += static_cast<unsigned int>(whole);
			continue;
		}
		// Compared by subtraction, because adding the header to a length near the 32-bit limit
		// would wrap around and pass the test.
		if (lengthValue > left - static_cast<unsigned int>(header))
			return -1;
		position += static_cast<unsigned int>(header) + lengthValue;
	}
	while (!open.empty() && position < length);
	return open.empty() ? static_cast<int>(position) : -1;
}

class Walker
	/// Reads an encoding along a production; with a factory it also writes what it reads as markup. A walker
	/// with a factory is only given encodings that one without has accepted, so it writes no half element.
{
public:
	explicit Walker(WS::MarkupFactory* factory): _factory(factory)
	{
	}

	// Returns the octets the field takes with its tags, or -1 when it does not read. An untagged
	// field goes straight to its content, a tagged primitive carries the tag in place of its
	// application tag, and a tagged value of another kind stands between an opening and a closing
	// tag.
	int field(const Node& field, const unsigned char* buffer, unsigned int length, const std::string& name,
		bool array)
	{
		const Node& type = typeOf(field);
		if (field.tag < 0)
			return content(type, buffer, length, name, array);
		const uint8_t tag = static_cast<uint8_t>(field.tag);
		if (type.kind == Node::PRIMITIVE)
			return contextValue(type, tag, buffer, length, name, array);

		if (!decode_is_opening_tag_number(buffer, length, tag))
			return -1;
		const int opening = tagLength(buffer, length);
		const unsigned char* inner = buffer + opening;
		const unsigned int left = length - static_cast<unsigned int>(opening);
		int taken = 0;
		if (type.kind == Node::ANY || type.kind == Node::ITEM)
		{
			// Whatever the tags enclose, kept as it comes.
			const int whole = itemLength(buffer, length);
			if (whole < 0)
				return -1;
			// The item is measured from its opening tag, so groups nested inside with the same
			// number do not end it early. The opening length is taken off twice because the
			// closing tag has the same number and so the same size: one octet each up to tag 14,
			// two from tag 15 on. For 3E 21 05 3F this leaves 4 - 1 - 1 = 2.
			taken = whole - opening - opening;
			enclosed(inner, static_cast<unsigned int>(taken), name, array);
		}
		else
		{
			taken = content(type, inner, left, name, array);
		}
		// The closing tag must follow at once. A group that holds more than its production
		// describes is refused here instead of being cut short.
		if (taken < 0 || !decode_is_closing_tag_number(inner + taken, left - static_cast<unsigned int>(taken), tag))
			return -1;
		return opening + taken + tagLength(inner + taken, left - static_cast<unsigned int>(taken));
	}

private:
	// Returns the octets read or -1, like field(), which checks the tags around the content.
	int content(const Node& type, const unsigned char* buffer, unsigned int length, const std::string& name,
		bool array)
		/// The type without a tag of its own.
	{
		switch (type.kind)
		{
		case Node::PRIMITIVE:
		case Node::ANY:
		{
			// A context tag cannot begin an untagged primitive or ANY. Refusing it lets an absent
			// optional field, or the wrong alternative of a choice, be recognized by the tag that
			// comes next.
			if (decode_is_context_specific(buffer, length))
				return -1;
			BACnet_Application_Data_Value value{};
			const int taken = bacapp_decode_application_data(buffer, length, &value);
			// ANY accepts whatever application type was decoded; a primitive must have exactly the
			// type its definition names.
			if (taken < 0 || (type.kind == Node::PRIMITIVE && value.tag != type.application))
				return -1;
			if (_factory)
				DataApplicationValue(value).markup(*_factory, name, array, type.dataType);
			return taken;
		}
		case Node::ITEM:
		{
			const int taken = itemLength(buffer, length);
			if (taken > 0)
				enclosed(buffer, static_cast<unsigned int>(taken), name, array);
			return taken;
		}
		case Node::SEQUENCE:
			return sequence(type, buffer, length, name, array);
		case Node::CHOICE:
			return choice(type, buffer, length, name, array);
		case Node::SEQUENCE_OF:
			return sequenceOf(type, buffer, length, name, array);
		case Node::REFERENCE:
			return content(typeOf(type), buffer, length, name, array);
		}
		return -1;
	}

	int contextValue(const Node& type, uint8_t tag, const unsigned char* buffer, unsigned int length,
		const std::string& name, bool array)
	{
		if (!decode_is_context_tag(buffer, length, tag))
			return -1;
		BACnet_Application_Data_Value value{};
		// A context tag tells the field's number but not its type, so the decoder is given the
		// application type from the definition.
		const int taken = bacapp_decode_context_data(buffer, length, &value, type.application);
		// An empty content reads as NULL; only a Null field may be empty.
		if (taken < 0 || value.tag != type.application)
			return -1;
		if (_factory)
			DataApplicationValue(value).markup(*_factory, name, array, type.dataType);
		return taken;
	}

	int sequence(const Node& type, const unsigned char* buffer, unsigned int length, const std::string& name,
		bool array)
	{
		open(WS::MarkupFactory::BASE_SEQUENCE, name, array);
		int position = 0;
		// Each member starts where the one before it ended, and position counts the octets taken
		// so far.
		for (const Node& member: type.members)
		{
			const unsigned char* at = buffer + position;
			const unsigned int left = length - static_cast<unsigned int>(position);
			int taken = -1;
			if (member.optional)
			{
				// An optional field is there when it reads.
				taken = Walker(nullptr).field(member, at, left, member.name, false);
				if (taken < 0)
					continue;
			}
			// Without a factory the trial has already measured an optional field and its result is
			// used. With one the field is read a second time, because the trial wrote nothing.
			if (_factory || taken < 0)
				taken = field(member, at, left, member.name, false);
			if (taken < 0)
				return -1;
			position += taken;
		}
		close();
		return position;
	}

	// The first alternative that reads is taken, so the order in the definition decides. In
	// BACnetNameValue the date-time stands before ANY: a Date and a Time of 5 octets each are
	// taken as one value of 10. The other way round, ANY would accept the Date alone and leave the
	// Time unread.
	int choice(const Node& type, const unsigned char* buffer, unsigned int length, const std::string& name,
		bool array)
	{
		for (const Node& alternative: type.members)
		{
			const int tried = Walker(nullptr).field(alternative, buffer, length, alternative.name, false);
			if (tried < 0)
				continue;
			if (!_factory)
				return tried;
			// Opened only once an alternative is known to read, so a choice that fails writes
			// nothing. The outer element has the field's name, the inner one that of the
			// alternative.
			open(WS::MarkupFactory::BASE_CHOICE, name, array);
			const int taken = field(alternative, buffer, length, alternative.name, false);
			close();
			return taken;
		}
		return -1;
	}

	// Reads elements until the octets end or a closing tag appears. That tag belongs to the group
	// around the list and is left for field() to check. An empty list is valid and gives 0.
	int sequenceOf(const Node& type, const unsigned char* buffer, unsigned int length, const std::string& name,
		bool array)
	{
		open(WS::MarkupFactory::BASE_SEQUENCE_OF, name, array);
		int position = 0;
		unsigned int index = 0;
		while (static_cast<unsigned int>(position) < length &&
			!decode_is_closing_tag(buffer + position, length - static_cast<unsigned int>(position)))
		{
			const int taken = field(type.members.front(), buffer + position,
				length - static_cast<unsigned int>(position), std::to_string(++index), false);
			// Zero is refused along with failure: an element that takes no octets would leave
			// position where it is and keep the loop running forever.
			if (taken <= 0)
				return -1;
			position += taken;
		}
		close();
		return position;
	}

	void enclosed(const unsigned char* buffer, unsigned int length, const std::string& name, bool array)
		/// Writes the octets of a value of any type: one application value as itself, anything else as the
		/// hexadecimal of its octets.
	{
		if (!_factory)
			return;
		BACnet_Application_Data_Value value{};
		// The value must fill all the octets to be written as itself. For 21 05 the decoder takes
		// both, and an Unsigned 5 is written; for 21 05 21 06 it takes 2 of 4, and the whole goes
		// out as hexadecimal.
		if (!decode_is_context_specific(buffer, length) &&
			bacapp_decode_application_data(buffer, length, &value) == static_cast<int>(length))
		{
			DataApplicationValue(value).markup(*_factory, name, array, BACNET_DT_NULL);
			return;
		}
		std::string hex;
		ZT::Utility::OctetBuffer(buffer, length).getHexString(hex, false);
		_factory->markup(WS::MarkupFactory::BASE_ANY, name, hex, true, array, BACNET_DT_NULL);
	}

	// Starts an element that holds others and stays open until close(); the two must be called in
	// pairs around the members. Without a factory both do nothing, so the reading code is the same
	// in either mode.
	void open(WS::MarkupFactory::BaseType base, const std::string& name, bool array)
	{
		if (_factory)
			_factory->markup(base, name, false, array, BACNET_DT_NULL);
	}

	void close()
	{
		if (_factory)
			_factory->closeOpenMarkup();
	}

	// Not owned. Null makes the walker read and measure only.
	WS::MarkupFactory* _factory;
};

} // namespace

// Null when the type has no definition here. A node that is found lives in the static registry, so
// callers may keep the pointer and must not delete it.
const Node* find(BACnetDataType type)
{
	return registry().find(type);
}

// The characters belong to the node and stay valid as long as it does.
const char* nameOf(const Node& production)
{
	return production.name.c_str();
}

// Returns the octets the value takes, or -1 when it does not read or there is nothing to read.
// Octets after the value are not refused, so a caller that expects the value to fill the buffer
// must compare the result with length. The result can be 0: the single field of
// BACnetSetpointReference is optional and counts as absent when it does not read.
int decode(const Node& production, const unsigned char* buffer, unsigned int length)
{
	if (!buffer || length == 0)
		return -1;
	return Walker(nullptr).field(production, buffer, length, production.name, false);
}

// Call this only with octets that decode() has accepted for the same production. The walker's
// result is dropped, so a failure would not be reported and could leave elements open in the
// factory. The name is the caller's, not that of the production.
void markup(const Node& production, const unsigned char* buffer, unsigned int length, WS::MarkupFactory& factory,
	const std::string& name, bool array)
{
	Walker(&factory).field(production, buffer, length, name, array);
}

} } } } // namespace ZT::BACnet::DataType::Productions
