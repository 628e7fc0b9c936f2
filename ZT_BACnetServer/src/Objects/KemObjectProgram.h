//
// KemObjectProgram.h
//
// A Program (object type 16), served from the database alone. The object factory does not.
//

#ifndef ZT_BACnetServer_KemObjectProgram_INCLUDED
#define ZT_BACnetServer_KemObjectProgram_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectProgram: public KemObject
	/// A Program (object type 16), served from the database alone. The object factory does not
	/// create it.
{
public:
	KemObjectProgram(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_PROGRAM.

protected:
	~KemObjectProgram() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectProgram_INCLUDED
