//
// TovakBaseBoardSocket.cpp
//

#include "TovakBaseBoardSocket.h"

namespace ZT {
namespace Tools {
namespace BbSocket {

namespace
{
	const int SOCKETS = 3;
	const int EVENT_LINES[SOCKETS] = {1, 2, 3};
	const int EVENT_LINE_GPIOS[SOCKETS] = {82, 83, 79};
	const int ADDRESSES[SOCKETS] = {1, 3, 2};
}

TovakBaseBoardSocket::TovakBaseBoardSocket(SocketId id)
	: _id(id)
{
}

TovakBaseBoardSocket::~TovakBaseBoardSocket()
{
}

int TovakBaseBoardSocket::fromTable(const int table[]) const
{
	// An id outside the tables gives -1 instead of a read beyond them.
	return _id >= 0 && _id < SOCKETS ? table[_id] : -1;
}

int TovakBaseBoardSocket::getEvenLineNr() const
{
	return fromTable(EVENT_LINES);
}

int TovakBaseBoardSocket::getEventLineGpioNr() const
{
	return fromTable(EVENT_LINE_GPIOS);
}

int TovakBaseBoardSocket::getResetLineGpioNr() const
{
	// Does not depend on _id: the sockets share one reset line.
	return RESET_LINE_GPIO;
}

int TovakBaseBoardSocket::getAddress() const
{
	return fromTable(ADDRESSES);
}

} } } // namespace ZT::Tools::BbSocket
