// Timings for a 16 MHz oscillator.
public static (byte, byte, byte) Timing(CanSpeed speed)
{
    switch (speed)
    {
        case CanSpeed.Can_500kbps: return (0x00, 0xF0, 0x86);
        case CanSpeed.Can_250kbps: return (0x41, 0xF1, 0x85);
        default: throw new ArgumentException();
    }
}
