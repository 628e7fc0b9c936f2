//
// PocoJsonComparison.h
//
// Compares a JSValue tree with the tree that Poco::JSON builds from the same document.
//

#ifndef ZT_Test_PocoJsonComparison_INCLUDED
#define ZT_Test_PocoJsonComparison_INCLUDED

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/NumberParser.h>

#include <cmath>
#include <string>

namespace ZT {
namespace Test {

/// Returns an empty text when both trees hold the same values, else where and how they differ.
///
/// Poco::JSON keeps numbers as machine numbers, so a number is equal when its literal reads as the same
/// double, and, for an integer that Poco holds as an integer, when the literal is exactly Poco's decimal text
/// (which catches lost digits that the double comparison cannot see). Poco::JSON 1.11 itself misreads
/// integers beyond 2^53 (some through a double, losing their last digits, some wrapped around 2^64), so for
/// those only the kinds are compared.
inline std::string differenceFromPoco(const Poco::RemotingNG::JSONRPC::JSValue::Ptr& pOurs,
	const Poco::Dynamic::Var& theirs, const std::string& path = "$")
{
	using Poco::RemotingNG::JSONRPC::JSValue;
	if (pOurs.isNull())
		return path + ": missing in our tree";
	const JSValue& ours = *pOurs;
	if (theirs.isEmpty())
		return ours.isNull() ? std::string() : path + ": Poco has null";
	if (theirs.type() == typeid(Poco::JSON::Object::Ptr))
	{
		Poco::JSON::Object::Ptr pObject = theirs.extract<Poco::JSON::Object::Ptr>();
		if (!ours.isObject())
			return path + ": Poco has an object";
		if (ours.size() != pObject->size())
			return path + ": " + std::to_string(ours.size()) + " members, Poco " + std::to_string(pObject->size());
		for (const std::string& name: pObject->getNames())
		{
			std::string difference = differenceFromPoco(ours.get(name), pObject->get(name), path + "." + name);
			if (!difference.empty())
				return difference;
		}
		return std::string();
	}
	if (theirs.type() == typeid(Poco::JSON::Array::Ptr))
	{
		Poco::JSON::Array::Ptr pArray = theirs.extract<Poco::JSON::Array::Ptr>();
		if (!ours.isArray())
			return path + ": Poco has an array";
		if (ours.size() != pArray->size())
			return path + ": " + std::to_string(ours.size()) + " elements, Poco " + std::to_string(pArray->size());
		for (std::size_t i = 0; i < pArray->size(); ++i)
		{
			std::string difference = differenceFromPoco(ours.element(i), pArray->get(static_cast<unsigned>(i)),
				path + "[" + std::to_string(i) + "]");
			if (!difference.empty())
				return difference;
		}
		return std::string();
	}
	if (theirs.isString())
	{
		if (ours.type() != JSValue::JS_STRING || ours.getText() != theirs.extract<std::string>())
			return path + ": Poco has the string \"" + theirs.extract<std::string>() + "\", we \"" + ours.getText() + "\"";
		return std::string();
	}
	if (theirs.isBoolean())
	{
		const std::string expected = theirs.extract<bool>() ? "true" : "false";
		if (ours.type() != JSValue::JS_BOOLEAN || ours.getText() != expected)
			return path + ": Poco has " + expected + ", we " + ours.getText();
		return std::string();
	}
	if (theirs.isNumeric())
	{
		if (ours.type() != JSValue::JS_NUMBER)
			return path + ": Poco has a number";
		const std::string& literal = ours.getText();
		const double value = Poco::NumberParser::parseFloat(literal);
		const bool integerLiteral = literal.find_first_of(".eE") == std::string::npos;
		if (integerLiteral && std::fabs(value) > 9007199254740992.0) // 2^53
			return std::string();
		if (value != theirs.convert<double>())
			return path + ": Poco has " + theirs.convert<std::string>() + ", we " + literal;
		if (theirs.isInteger() && integerLiteral && literal != "-0" && literal != theirs.convert<std::string>())
			return path + ": Poco has the integer " + theirs.convert<std::string>() + ", we " + literal;
		return std::string();
	}
	return path + ": a value of a type the comparison does not know";
}

} } // namespace ZT::Test

#endif // ZT_Test_PocoJsonComparison_INCLUDED
