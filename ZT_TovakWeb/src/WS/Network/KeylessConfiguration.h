//
// KeylessConfiguration.h
//
// The base of the file models that serve no keys.
//

#ifndef ZT_TovakWeb_Network_KeylessConfiguration_INCLUDED
#define ZT_TovakWeb_Network_KeylessConfiguration_INCLUDED

#include <Poco/Util/AbstractConfiguration.h>

namespace ZT {
namespace TovakWeb {
namespace Network {

class KeylessConfiguration: public Poco::Util::AbstractConfiguration
	/// A reference-counted configuration whose work is done by its own operations: getRaw reports
	/// every key present and leaves the value as it is; setRaw, enumerate and removeRaw do nothing.
{
protected:
	KeylessConfiguration();
	~KeylessConfiguration();

	bool getRaw(const std::string& key, std::string& value) const override;
	void setRaw(const std::string& key, const std::string& value) override;
	void enumerate(const std::string& key, Keys& range) const override;
	void removeRaw(const std::string& key) override;
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_KeylessConfiguration_INCLUDED
