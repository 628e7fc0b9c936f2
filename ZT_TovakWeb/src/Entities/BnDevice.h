//
// BnDevice.h
//
// The REST form of a row of bn_device.
//

#ifndef ZT_TovakWeb_Entity_BnDevice_INCLUDED
#define ZT_TovakWeb_Entity_BnDevice_INCLUDED

#include "ZT_BACnet/Entity/BnDevice.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDevice: public RowClass<BnDevice, ZT::BACnet::Entity::BnDevice>
	/// A BACnet device of the controller as the REST service shows and takes it: node type
	/// "4242-BACNET-DEVICE", named by its key, shown with the instance of its device object. A body may
	/// carry the device's objects (with their properties) under "objects".
{
public:
	BnDevice();
		/// An empty row, not marked new, with a temporary key.

	~BnDevice() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	static std::string deviceInstance(ZT::BACnet::Entity::BnDevice& row);
		/// The instance of the device's device object (type 8; the first by object identifier), read
		/// from the database on first use; the empty text when there is none.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDevice_INCLUDED
