//
// KeylessConfiguration.cpp
//

#include "WS/Network/KeylessConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace Network {


// Fills in the key operations that Poco's abstract configuration class demands, for models that
// work through their own methods instead.
KeylessConfiguration::KeylessConfiguration()
{
}


KeylessConfiguration::~KeylessConfiguration()
{
}


bool KeylessConfiguration::getRaw(const std::string&, std::string&) const
{
	// With true, Poco's getString returns an empty string for a key instead of throwing
	// NotFoundException.
	return true;
}


void KeylessConfiguration::setRaw(const std::string&, const std::string&)
{
}


void KeylessConfiguration::enumerate(const std::string&, Keys&) const
{
}


void KeylessConfiguration::removeRaw(const std::string&)
{
}


} } } // namespace ZT::TovakWeb::Network
