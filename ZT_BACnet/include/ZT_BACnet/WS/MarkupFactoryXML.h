//
// MarkupFactoryXML.h
//
// The XML form of CSML ("xml").
//

#ifndef ZT_BACnet_WS_MarkupFactoryXML_INCLUDED
#define ZT_BACnet_WS_MarkupFactoryXML_INCLUDED

#include "ZT_BACnet/WS/MarkupFactory.h"

namespace ZT {
namespace BACnet {
namespace WS {

class MarkupFactoryXML: public MarkupFactory
	/// Writes each element as an XML element named after its base type, with its texts as attributes
	/// (escaped for XML attribute values); the root carries the CSML namespace. Implicit arrays are
	/// plain sequences of elements.
{
public:
	MarkupFactoryXML(std::ostream& ostr, bool pretty, bool resolveNames);
	MarkupFactoryXML(std::ostream& ostr, Poco::DeflatingStreamBuf::StreamType type, bool pretty, bool resolveNames);
		/// See MarkupFactory.

	~MarkupFactoryXML() override;

protected:
	void descHeader() override;
		/// Writes the XML declaration.

	bool allowArrays() override;
		/// False.

	void descMarkup(const char* baseName, const std::string& name, const std::string& value, bool close, bool array,
		bool root, const std::string& comment, int error, const std::string& errorText, const std::string& displayName,
		const std::string& type, bool truncated, const std::string& maximum, const std::string& minimum,
		const std::string& contextTag, const std::string& propertyIdentifier, const std::string& writable,
		const std::string& description, bool omitEmptyValue) override;
		/// Writes a start tag, or an empty-element tag when close is set.

	void descCloseOpenMarkup(const std::string& baseName, bool array) override;
		/// Writes the end tag of an element.

private:
	void attribute(const char* attributeName, const std::string& text);
};

} } } // namespace ZT::BACnet::WS

#endif // ZT_BACnet_WS_MarkupFactoryXML_INCLUDED
