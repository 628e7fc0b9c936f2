//
// DvSensorName.h
//
// The REST form of a row of dv_sensor_name: the name given to a wireless sensor.
//

#ifndef ZT_TovakWeb_Entity_DvSensorName_INCLUDED
#define ZT_TovakWeb_Entity_DvSensorName_INCLUDED

#include "ZT_Peripherals/Entity/DvSensorName.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvSensorName: public RowClass<DvSensorName, ZT::Peripherals::Entity::DvSensorName>
	/// A sensor name as the REST service shows and takes it: node type "4242-PERIPHERIAL-SENSOR-NAME", known by the
	/// key text that the sensor's messages carry ("object-identifier"); its numeric key is "auto-increment-key". The
	/// bus side writes rows with a key only: a NULL name is shown as a Null element.
{
public:
	DvSensorName();
		/// An empty row, not marked new, with a temporary key.

	~DvSensorName() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvSensorName_INCLUDED
