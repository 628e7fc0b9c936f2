//
// TovakBaseBoardSocket.h
//
// The base board's sockets for the power-line modules.
//

#ifndef ZT_Tools_TovakBaseBoardSocket_INCLUDED
#define ZT_Tools_TovakBaseBoardSocket_INCLUDED

namespace ZT {
namespace Tools {
namespace BbSocket {

class TovakBaseBoardSocket
	/// One of the three sockets: its module's event line, the GPIOs of that line and of the shared
	/// reset line, and the module's serial address. The serial addresses do not follow the socket
	/// order.
{
public:
	enum SocketId: int
	{
		SOCKET_0 = 0,
		SOCKET_1 = 1,
		SOCKET_2 = 2
	};

	static constexpr int RESET_LINE_GPIO = 124;
		/// Every socket's module shares this reset line.

	explicit TovakBaseBoardSocket(SocketId id);
	~TovakBaseBoardSocket();

	int getEvenLineNr() const;
		/// The event line number, 1 to 3; -1 for an unknown socket.

	int getEventLineGpioNr() const;
		/// The GPIO of the event line; -1 for an unknown socket.

	int getResetLineGpioNr() const;
		/// The GPIO of the reset line, the same for every socket.

	int getAddress() const;
		/// The module's serial address; -1 for an unknown socket.

private:
	int fromTable(const int table[]) const;

	SocketId _id;
};

} } } // namespace ZT::Tools::BbSocket

#endif // ZT_Tools_TovakBaseBoardSocket_INCLUDED
