//
// MarkupFactoryPLAIN.h
//
// The plain-text form of CSML ("plain").
//

#ifndef ZT_BACnet_WS_MarkupFactoryPLAIN_INCLUDED
#define ZT_BACnet_WS_MarkupFactoryPLAIN_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

namespace ZT {
namespace BACnet {
namespace WS {

class MarkupFactoryPLAIN: public MarkupFactory
	/// Writes the values of the elements one after the other and nothing else: a document of one
	/// element is exactly its value. Plain text has no syntax, so nothing is escaped.
{
public:
	MarkupFactoryPLAIN(std::ostream& ostr, bool pretty, bool resolveNames);
	MarkupFactoryPLAIN(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty,
		bool resolveNames);
		/// See MarkupFactory.

	~MarkupFactoryPLAIN() override;

protected:
	bool allowArrays() override;
		/// False.

	void descMarkup(const char* baseName, const std::string& name, const std::string& value, bool close, bool array,
		bool root, const std::string& comment, int error, const std::string& errorText, const std::string& displayName,
		const std::string& type, bool truncated, const std::string& maximum, const std::string& minimum,
		const std::string& contextTag, const std::string& propertyIdentifier, const std::string& writable,
		const std::string& description, bool omitEmptyValue) override;
		/// Writes the value text.

	void descCloseOpenMarkup(const std::string& baseName, bool array) override;
		/// Writes nothing.
};

} } } // namespace ZT::BACnet::WS

#endif // ZT_BACnet_WS_MarkupFactoryPLAIN_INCLUDED
