//
// InterfaceFileConfiguration.h
//
// The interfaces file as a line-file model.
//

#ifndef ZT_TovakWeb_Network_InterfaceFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_InterfaceFileConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class InterfaceFileConfiguration: public LineFileConfiguration
	/// "/etc/network/interfaces" read word by word: "auto" and "iface" name the current interface,
	/// and every option line is kept under that interface, "." and its keyword
	/// ("eth0.address"); "iface eth0 inet static" gives "eth0.inet" with the method as value.
{
public:
	typedef Poco::AutoPtr<InterfaceFileConfiguration> Ptr;

	InterfaceFileConfiguration();
		/// Loads "/etc/network/interfaces" below the system root.

	explicit InterfaceFileConfiguration(const std::string& path);
	explicit InterfaceFileConfiguration(std::istream& in);

protected:
	~InterfaceFileConfiguration();

	void parseLine(std::istream& in, int entry) override;
	void writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const override;
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_InterfaceFileConfiguration_INCLUDED
