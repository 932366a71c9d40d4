// Stand-ins for the packet item and packet test dialogs, until those dialogs exist: the item stays
// as it is and the answer is Cancel.
#include "comm/packet_dialog_ui.h"

int RunPacketItemDialog(DataPacketDialog*, BlockDialog*, DataPacket::Item*) { return kModalCancel; }

int RunPacketTestDialog(DataPacketDialog*, DataPacket*) { return kModalCancel; }
