// Stand-in until the Bluetooth module (links/BTModule) lands.
#include "links/BTModule.h"

CBTModule bt_module1;
CBTModule bt_module2;

void CBTModule::SetGain(int inGain, int outGain) {
    m_inGain = inGain;
    m_outGain = outGain;
}

void CBTModule::GetGains(int* inGain, int* outGain) const {
    *inGain = m_inGain;
    *outGain = m_outGain;
}
